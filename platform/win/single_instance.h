#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One running copy per user. The first copy holds a lock (a file in the
// user's runtime folder, locked for the life of the process) and answers the
// window requests of later copies over a local socket, so that a later copy
// can find the first copy's windows by caption and restore and activate them
// (FindWindow, ShowWindow, SetForegroundWindow in window_api.h).

// Claims the lock; true for the first copy. name keeps tests apart from a
// running program. Claiming again answers the first result.
bool ClaimSingleInstance(const QString& name = QStringLiteral("corvale"));
// Whether this process holds the lock.
bool IsFirstInstance();
// Gives the lock and the socket up (for tests; the process's end does it too).
void ReleaseSingleInstance();

// Inside the window layer: asks the first copy; nullopt when it cannot be
// reached (none runs, or it does not answer within a few seconds).
std::optional<qint64> AskFirstInstance(const QString& verb, const QStringList& args);
