#pragma once

#include "platform/runtime/variant.h"

#include <QString>
#include <QStringList>

#include <functional>

// The platform's path separator, used wherever a routine joins folders.
inline const QString kPathSeparator = QStringLiteral("/");

// The path with one separator appended unless it ends with one already; an
// empty path gives "/".
QString AddBackslash(const QString& path);
// Whether a path names its place from the root (what a drive letter told).
bool IsAbsolutePath(const QString& path);

// The folder that plays the Windows directory (a setting), without a
// trailing separator, created on first use; "" when it cannot be made.
QString GetWindowsDir();
// GetWindowsDir() & "/TEMP", created on first use; "/TEMP" (not created)
// when there is no Windows directory.
QString GetWindowsTempDir();
// The update folder (a setting), made private to the user (mode 0700, the
// user's own, no link); "" when it is not such a folder and cannot be made one.
QString GetUpdateFolder();
// The user's temporary folder ($TMPDIR, else /tmp) with one trailing separator.
QString GetTempDir();
// Creates a new, empty file with a unique name in GetTempDir(), named from
// the first three characters of AppEXEName(), and returns its path. The two
// arguments are not used. Errors (76 when the folder is missing, 75) go to
// the caller.
QString CreateTempFileName(const QString& unused1 = {}, const QString& unused2 = {});

// ShellOpenFile's result codes: above 32 is success.
constexpr int kShellOpened = 42;
constexpr int SE_ERR_FNF = 2;            // the file does not exist
constexpr int SE_ERR_PNF = 3;            // its folder does not exist
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_NOASSOC = 31;       // no program could be started for it

// Opens a file with the desktop's program for it ("xdg-open" with the path
// as its one argument, never through a shell). Returns the result code as a
// Long; an error of the call itself shows "Error <n>: <description>"
// (critical icon, title "Error starting file") and returns Empty.
Variant ShellOpenFile(const QString& path);

// What starts a program: the program, its arguments and its working folder;
// returns whether it started. Tests replace it so that nothing is opened.
using ProgramLauncher = std::function<bool(const QString& program, const QStringList& arguments,
                                           const QString& workingFolder)>;
// Installs a launcher (an empty one restores the real one); returns the previous.
ProgramLauncher SetProgramLauncher(ProgramLauncher launcher);
// Starts a program directly (no shell), not waiting for it, through the
// installed launcher; true when it started.
bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder);
