#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The authenticity check of a downloaded updater, and its start.
//
// The update server's INI carries, beside the updater's address, a manifest
// the maker signed with the updater key: the publisher, the updater's file
// name, its version, its length and its SHA-256 digest. These lines, each
// ended by LF, are the exact bytes signed:
//
//   corvale-updater-manifest 1
//   publisher=<name>
//   name=<file name>
//   version=<major>.<minor>.<revision>
//   length=<bytes, decimal>
//   sha256=<64 lower-case hex digits>
//
// The signature is Ed25519 (64 bytes). An updater is started only when the
// signature holds under the pinned key and every line matches the file and
// the version the INI announced.
namespace updater {

struct Manifest {
    QString publisher;
    QString name;
    QString version;
    qint64 length = 0;
    QByteArray sha256;  // 32 bytes
};

// The bytes a maker signs for a manifest (for the publishing side and tests).
QByteArray ManifestText(const Manifest& manifest);
// The manifest in those bytes; nullopt unless they are exactly such a text.
std::optional<Manifest> ParseManifest(const QByteArray& text);

// A manifest as it came and its signature.
struct SignedManifest {
    QByteArray text;
    QByteArray signature;
};

// Starts a program without a shell, not waiting for it; true when it started.
using Launcher = std::function<bool(const QString& program)>;
// Replaces the launcher (tests record instead of starting); an empty one puts
// the real launcher back. Returns the previous one.
Launcher SetLauncher(Launcher launcher);

// Checks the file through the descriptor it reads it from, block by block: a
// regular file of the user's own lying directly in updateFolder, whose
// length and digest are the manifest's, whose name is the manifest's, with
// the publisher of the settings, the version announcedVersion and a valid
// signature under the key of the settings. Then lets the user run that same
// file and starts it. False when anything of it fails; nothing is started
// then.
bool StartVerifiedUpdater(const QString& path, const QString& updateFolder, const SignedManifest& manifest,
                          const QString& announcedVersion);

// Removes the private copies that earlier versions of the program left in
// the temporary folder when they started an updater: only folders of their
// name that are the user's own, never through a link.
void RemoveLeftoverCopies();

} // namespace updater
