/*
 * Checks how folder and temporary file names are derived from settings and environment, and how a
 * file is handed to the desktop. The path tests change TMPDIR or the WindowsDir setting between
 * calls and expect the next call to follow. The ShellOpenFile test swaps in a recording launcher,
 * so no real program starts, and reads the outcome from the returned code, the recorded calls and
 * the scripted message box.
 */
#include "sys_fixture.h"

#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFileInfo>

using Paths = SysTest;

TEST_F(Paths, AddBackslashAndAbsolutePaths)
{
    // Only "/" counts as a separator, so "C:\" still gets one and becomes "C:\/". An empty path
    // becomes the root.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"", "/"}, {"/opt/corvale", "/opt/corvale/"}, {"/opt/corvale/", "/opt/corvale/"},
                 {"/", "/"}, {"relative", "relative/"}, {"C:\\", "C:\\/"}};
    for (const auto& c : cases)
        EXPECT_EQ(AddBackslash(c.in), c.out) << c.in;
    EXPECT_TRUE(IsAbsolutePath("/tmp/x"));
    EXPECT_FALSE(IsAbsolutePath("tmp/x"));
    EXPECT_FALSE(IsAbsolutePath("C:\\x"));
    EXPECT_FALSE(IsAbsolutePath(""));
}

TEST_F(Paths, WindowsDirectoryAndItsTempFolder)
{
    const QString expected = file("data") + "/corvale/windows";
    EXPECT_FALSE(QFileInfo::exists(expected));
    EXPECT_EQ(GetWindowsDir(), expected);
    EXPECT_TRUE(FolderExists(expected));   // made on first use
    EXPECT_EQ(GetWindowsTempDir(), expected + "/TEMP");
    EXPECT_TRUE(FolderExists(expected + "/TEMP"));

    // The trailing slash of the setting is dropped, so that callers can append "/TEMP" without
    // doubling it.
    settings::SetValue("WindowsDir", file("win") + "/");
    EXPECT_EQ(GetWindowsDir(), file("win"));

    // A Windows directory that cannot be made: no folder, and TEMP is not made at the root.
    writeRaw(file("blocker"), "x");
    // A plain file stands where the parent folder would be, so creating the folder must fail.
    settings::SetValue("WindowsDir", file("blocker") + "/win");
    EXPECT_EQ(GetWindowsDir(), QString());
    EXPECT_EQ(GetWindowsTempDir(), "/TEMP");
}

TEST_F(Paths, TempFolderAndTempFiles)
{
    EXPECT_EQ(GetTempDir(), temp.path() + "/");
    qunsetenv("TMPDIR");
    EXPECT_EQ(GetTempDir(), "/tmp/");
    // TMPDIR now ends in a slash already, and the result must still have just one.
    qputenv("TMPDIR", QFile::encodeName(temp.path() + "/"));
    EXPECT_EQ(GetTempDir(), temp.path() + "/");

    const QString a = CreateTempFileName();
    const QString b = CreateTempFileName("ignored", "too");
    EXPECT_NE(a, b);
    // The prefix is the first three letters of the program name, "tes"; the arguments "ignored"
    // and "too" don't change it. The files exist but are empty, which reserves their names.
    for (const QString& p : {a, b}) {
        const QFileInfo info(p);
        EXPECT_TRUE(info.exists());
        EXPECT_EQ(info.size(), 0);
        EXPECT_EQ(info.absolutePath(), temp.path());
        EXPECT_TRUE(info.fileName().startsWith("tes")) << p.toStdString();   // test_sys
    }

    qputenv("TMPDIR", QFile::encodeName(file("gone")));
    EXPECT_EQ(ErrorOf([] { CreateTempFileName(); }), rterr::PathNotFound);
}

TEST_F(Paths, ShellOpenStartsTheDesktopHandlerWithoutAShell)
{
    struct Call {
        QString program;
        QStringList arguments;
        QString folder;
    };
    QList<Call> calls;
    bool starts = true;
    // The lambda refers to the locals calls and starts, so it must not stay installed after this
    // test ends.
    const ProgramLauncher previous = SetProgramLauncher([&](const QString& p, const QStringList& a, const QString& w) {
        calls.append({p, a, w});
        return starts;
    });

    // Blanks, ";" and "$HOME" would be split or expanded by a shell; they must arrive unchanged in
    // one argument.
    const QString page = file("my page; rm -rf $HOME.html");
    writeRaw(page, "<html></html>");
    Variant r = ShellOpenFile(page);
    // As with ShellExecute, a result above 32 means success and lower ones are error codes.
    EXPECT_GT(CLng(r), 32);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].program, "xdg-open");
    EXPECT_EQ(calls[0].arguments, QStringList{page});   // one argument, as it stands

    EXPECT_EQ(CLng(ShellOpenFile(file("missing.html"))), SE_ERR_FNF);
    EXPECT_EQ(CLng(ShellOpenFile(file("nofolder/missing.html"))), SE_ERR_PNF);
    starts = false;
    EXPECT_EQ(CLng(ShellOpenFile(page)), SE_ERR_NOASSOC);
    // Only the first call and the refused one reached the launcher; both missing paths were turned
    // down before it.
    EXPECT_EQ(calls.size(), 2);

    // An error of the call itself is shown and gives an empty result.
    SetProgramLauncher([](const QString&, const QStringList&, const QString&) -> bool {
        Raise(rterr::PermissionDenied);
    });
    DialogScript script;
    // The answer is queued before the call, because the message box opens inside ShellOpenFile.
    script.answer(vbOK);
    r = ShellOpenFile(page);
    EXPECT_TRUE(r.isEmpty());
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.last().prompt, "Error 70: Permission denied");
    EXPECT_EQ(script.last().title, "Error starting file");
    EXPECT_EQ(script.last().icon, vbCritical);

    SetProgramLauncher(previous);
}
