#pragma once

#include <QString>

// The application's identity as the whole program reads it (App.Title,
// App.Path, App.EXEName, the version and the help file).

// The title shown on message boxes without one of their own; "Corvale" unless set.
QString AppTitle();
void SetAppTitle(const QString& title);

// The executable's folder, without a trailing separator. Tests point it at a
// temporary folder; an empty text goes back to the real folder.
QString AppPath();
void SetAppPath(const QString& path);

// The executable's name without folder or extension ("corvale").
QString AppEXEName();
void SetAppEXEName(const QString& name);

// Version 2.4.0.
int AppMajor();
int AppMinor();
int AppRevision();

// The program's help file; empty until set.
QString AppHelpFile();
void SetAppHelpFile(const QString& path);
