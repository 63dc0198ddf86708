#include "sys_fixture.h"

#include "platform/runtime/error.h"
#include "platform/sys/paths.h"
#include "platform/sys/private_files.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

using PrivateFiles = SysTest;

namespace {

unsigned modeOf(const QString& path)
{
    // lstat describes a link itself, not what it points to. The mask keeps the permission bits
    // along with setuid, setgid and sticky; a failed call gives 0.
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

int errorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const RtError& e) {
        return e.number();
    }
    return 0;
}

// Makes another user the folder's owner; false where the test may not (it
// does not run as root).
bool giveAway(const QString& path)
{
    return ::geteuid() == 0 && ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0;
}

void takeBack(const QString& path)
{
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), ::geteuid(), ::getegid()), 0);
}

} // namespace

TEST_F(PrivateFiles, TheUpdateFolderIsTheUsersAlone)
{
    EXPECT_EQ(GetUpdateFolder(), file("cache") + "/corvale/update");
    EXPECT_EQ(modeOf(GetUpdateFolder()), 0700u);

    ::chmod(QFile::encodeName(GetUpdateFolder()).constData(), 0777);
    // The call itself is what puts the mode back to 0700.
    EXPECT_FALSE(GetUpdateFolder().isEmpty());
    EXPECT_EQ(modeOf(GetUpdateFolder()), 0700u);

    // A link or a file in the folder's place is never used.
    QDir().mkpath(file("real"));
    // The link leads to a real folder, so only its being a link can cause the refusal.
    ASSERT_TRUE(QFile::link(file("real"), file("link")));
    writeRaw(file("plain"), "x");
    for (const char* name : {"link", "plain"}) {
        settings::SetValue("UpdateFolder", file(name));
        EXPECT_EQ(GetUpdateFolder(), QString()) << name;
    }
    settings::SetValue("UpdateFolder", "relative/folder");
    EXPECT_EQ(GetUpdateFolder(), QString());
}

TEST_F(PrivateFiles, EveryFolderFromTheCacheFolderDownIsChecked)
{
    const QString cache = file("cache");
    const QString parent = cache + "/corvale";
    ASSERT_FALSE(GetUpdateFolder().isEmpty());

    // A parent another user owns, open to all: whoever owns it may swap the update folder.
    ::chmod(QFile::encodeName(parent).constData(), 0777);
    if (giveAway(parent)) {
        EXPECT_EQ(GetUpdateFolder(), QString());
        takeBack(parent);
    }

    // The user's own, but others may write to it: they lose that right.
    EXPECT_EQ(GetUpdateFolder(), parent + "/update");
    EXPECT_EQ(modeOf(parent), 0755u);
    ::chmod(QFile::encodeName(cache).constData(), 0773);
    EXPECT_FALSE(GetUpdateFolder().isEmpty());
    EXPECT_EQ(modeOf(cache), 0751u);

    // The cache folder itself another user's (the system's, where no folder can be given away).
    if (giveAway(cache)) {
        EXPECT_EQ(GetUpdateFolder(), QString());
        takeBack(cache);
    } else {
        qputenv("XDG_CACHE_HOME", "/usr");
        EXPECT_EQ(GetUpdateFolder(), QString());
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/usr/corvale")));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
    }

    // A link on the way.
    QDir(parent).removeRecursively();
    QDir().mkpath(file("elsewhere/update"));
    ASSERT_TRUE(QFile::link(file("elsewhere"), parent));
    EXPECT_EQ(GetUpdateFolder(), QString());
    QFile::remove(parent);

    // Missing folders on the way are made, private.
    EXPECT_EQ(GetUpdateFolder(), parent + "/update");
    EXPECT_EQ(modeOf(parent), 0700u);
}

TEST_F(PrivateFiles, FilesAreMadeAfreshAndNeverThroughALink)
{
    const QString target = file("target");
    const QString link = file("link");
    // The target doesn't exist yet, so a create that followed the link would make it, which the
    // check after the loop would notice.
    ASSERT_TRUE(QFile::link(target, link));
    writeRaw(file("existing"), "old");

    const struct {
        const char* what;
        std::function<void(PrivateFile&)> step;
        int error;
    } cases[] = {
        {"create through a dangling link", [&](PrivateFile& f) { f.Create(link); }, rterr::FileAlreadyExists},
        {"create over a file", [&](PrivateFile& f) { f.Create(file("existing")); }, rterr::FileAlreadyExists},
        {"reopen a link", [&](PrivateFile& f) { f.OpenExisting(link); }, rterr::PermissionDenied},
        {"reopen a missing file", [&](PrivateFile& f) { f.OpenExisting(file("missing")); }, rterr::FileNotFound},
    };
    for (const auto& c : cases) {
        PrivateFile f;
        EXPECT_EQ(errorOf([&] { c.step(f); }), c.error) << c.what;
        EXPECT_FALSE(f.IsOpen()) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(readRaw(file("existing")), QByteArray("old"));

    PrivateFile f;
    f.Create(file("new"));
    // Offsets count from the start of the file and may be written out of order: "tail" at 4 first,
    // then "head" fills bytes 0 to 3.
    f.WriteAt(4, "tail");
    f.WriteAt(0, "head");
    f.Close();
    EXPECT_EQ(readRaw(file("new")), QByteArray("headtail"));
    EXPECT_EQ(modeOf(file("new")), 0600u);
    // Reopening keeps the content: "XY" at offset 2 replaces only "ad".
    f.OpenExisting(file("new"));
    f.WriteAt(2, "XY");
    f.Close();
    EXPECT_EQ(readRaw(file("new")), QByteArray("heXYtail"));
}
