/*
 * Runs the same replacement scenarios twice, once with the part file unnamed and once with it
 * forced to have a name. The fixture makes a folder inside the test's own temporary one and sets
 * the switch between the two modes, which it clears again at the end. Helpers fork children to get
 * a process that has really ended, either as a bare process number or as a writer stopped
 * half-way. The tests compare the bytes of the target and mostly the whole listing of the folder,
 * so that a part file left behind fails them.
 */
#include "sys_fixture.h"

#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/replacing_file.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class ReplacingFiles : public SysTest, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SysTest::SetUp();
        QDir().mkpath(file("out"));
        replacing_file_testing::RefuseUnnamed(GetParam());
    }
    void TearDown() override
    {
        replacing_file_testing::RefuseUnnamed(false);
        SysTest::TearDown();
    }
    QString out(const QString& name) const { return file("out/" + name); }
    QStringList folder() const
    {
        // Hidden and System entries are asked for too, so a part file cannot stay out of the
        // listing by its name or kind. The names come back sorted, which lets the tests compare
        // them with a fixed list.
        return QDir(file("out")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

unsigned modeOf(const QString& path)
{
    struct stat st {};
    // The mask keeps the permission bits and drops the file type; a path that cannot be examined
    // gives 0, which no test here expects.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// A process that has ended: its number names nobody (until it is reused).
pid_t deadPid()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    // Until it is waited for, an ended child remains as a zombie whose number still names a
    // process.
    waitpid(child, &status, 0);
    return child;
}

// A child that starts new contents of the target, writes part of them and
// says so; the parent kills it there. Returns whether it got that far.
bool killedWhileWriting(const QString& target, bool refuseUnnamed)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return false;
    const pid_t child = fork();
    if (child == 0) {
        ::close(ready[0]);
        replacing_file_testing::RefuseUnnamed(refuseUnnamed);
        try {
            ReplacingFile f;
            f.Open(target);
            f.Write(QByteArray(100000, 'n'));
            ::write(ready[1], "w", 1);
            // Waiting here keeps f alive, so its destructor cannot tidy up before SIGKILL ends the
            // process without unwinding.
            for (;;)
                ::pause();
        } catch (...) {
        }
        _exit(1);
    }
    ::close(ready[1]);
    char c = 0;
    // Blocks until the child writes its byte or ends. In the second case the read gives 0, but
    // only because the parent has closed its own writing end before.
    const bool wrote = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    return wrote;
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Unnamed, ReplacingFiles, testing::Values(false));
INSTANTIATE_TEST_SUITE_P(NamedPart, ReplacingFiles, testing::Values(true));

TEST_P(ReplacingFiles, TheTargetChangesOnlyAtTheCommitAndNothingStaysBeside)
{
    const QString target = out("list.txt");
    writeRaw(target, "old");
    {
        ReplacingFile f;
        f.Open(target);
        f.Write("new contents");
        EXPECT_EQ(readRaw(target), "old");
        // A named part is a second entry beside the target; an unnamed one has no entry.
        EXPECT_EQ(folder().size(), GetParam() ? 2 : 1);
        f.Commit();
        EXPECT_FALSE(f.IsOpen());
    }
    EXPECT_EQ(readRaw(target), "new contents");
    EXPECT_EQ(folder(), QStringList{"list.txt"});

    // Abandoned or dropped unfinished: the old file stays, alone.
    for (bool abandon : {true, false}) {
        // The object lives for one pass, so in the second pass the destructor has to give up the
        // half-written contents.
        ReplacingFile f;
        f.Open(target);
        f.Write("half");
        if (abandon)
            f.Abandon();
    }
    EXPECT_EQ(readRaw(target), "new contents");
    EXPECT_EQ(folder(), QStringList{"list.txt"});

    // A new target appears only at the commit.
    ReplacingFile f;
    f.Open(out("fresh.txt"));
    f.Write("x");
    EXPECT_FALSE(QFileInfo::exists(out("fresh.txt")));
    f.Commit();
    EXPECT_EQ(readRaw(out("fresh.txt")), "x");
}

TEST_P(ReplacingFiles, ALinkKeepsPointingAtTheFileItNames)
{
    const QString real = out("real.txt");
    writeRaw(real, "old");
    ASSERT_TRUE(QFile::link(real, out("link.txt")));
    ReplacingFile f;
    f.Open(out("link.txt"));
    // Replacing link.txt itself would turn the link into a plain file, so the target is the file
    // behind it.
    EXPECT_EQ(f.Target(), QFileInfo(real).absoluteFilePath());
    f.Write("new");
    f.Commit();
    EXPECT_TRUE(QFileInfo(out("link.txt")).isSymLink());
    EXPECT_EQ(readRaw(real), "new");
    EXPECT_EQ(folder(), (QStringList{"link.txt", "real.txt"}));
}

TEST_P(ReplacingFiles, TheCommittedFileHasThePlainModeOrTheOneAskedFor)
{
    // With this mask a plain file gets 0666 & ~027 = 0640, while 0700 shares no bit with the mask
    // and stays whole.
    const mode_t mask = ::umask(027);
    ReplacingFile f;
    f.Open(out("plain"));
    f.Commit();
    f.Open(out("program"), 0700);
    f.Commit();
    ::umask(mask);
    EXPECT_EQ(modeOf(out("plain")), 0640u);
    EXPECT_EQ(modeOf(out("program")), 0700u);
}

TEST_P(ReplacingFiles, ATargetThatCannotBeReplacedRaisesTheFileErrors)
{
    writeRaw(out("locked.txt"), "kept");
    SetAttr(out("locked.txt"), vbReadOnly);
    QDir().mkpath(out("folder"));
    struct Case {
        QString path;
        int error;
    };
    for (const Case& c : {Case{out("locked.txt"), rterr::PathFileAccessError},
                          Case{out("folder"), rterr::PathFileAccessError},
                          Case{file("missing/x.txt"), rterr::PathNotFound}}) {
        ReplacingFile f;
        EXPECT_EQ(ErrorOf([&] { f.Open(c.path); }), c.error) << c.path.toStdString();
        EXPECT_FALSE(f.IsOpen());
    }
    ReplacingFile f;
    EXPECT_EQ(ErrorOf([&] { f.Write("x"); }), rterr::BadFileMode);
    EXPECT_EQ(ErrorOf([&] { f.Commit(); }), rterr::BadFileMode);
    EXPECT_EQ(readRaw(out("locked.txt")), "kept");
    EXPECT_EQ(folder(), (QStringList{"folder", "locked.txt"}));
}

TEST_P(ReplacingFiles, AWriterKilledMidWayLeavesTheOldFileAndNothingTheNextOneKeeps)
{
    const QString target = out("list.txt");
    writeRaw(target, "old");
    ASSERT_TRUE(killedWhileWriting(target, GetParam()));
    EXPECT_EQ(readRaw(target), "old");
    // Without a name nothing is left at all; a named part goes at the next start.
    if (!GetParam()) {
        EXPECT_EQ(folder(), QStringList{"list.txt"});
    }
    ReplacingFile f;
    f.Open(target);
    f.Write("new");
    f.Commit();
    EXPECT_EQ(readRaw(target), "new");
    EXPECT_EQ(folder(), QStringList{"list.txt"});
}

TEST_P(ReplacingFiles, OnlyPartsOfDeadProcessesOfTheSameTargetAreRemoved)
{
    const QString dead = QString::number(deadPid());
    // The parent of the test program is still running, so a part with its number counts as being
    // written.
    const QString alive = QString::number(::getppid());
    // Near misses of a removable name: a live process, a further ending, no piece after the
    // number, and another target.
    const QStringList kept{"list.txt." + alive + "-0123abcd.part", "list.txt." + dead + "-0123abcd.part.keep",
                           "list.txt." + dead + ".part", "other.txt." + dead + "-0123abcd.part"};
    for (const QString& name : kept)
        writeRaw(out(name), "x");
    writeRaw(out("list.txt." + dead + "-89abcdef.part"), "x");
    ReplacingFile f;
    f.Open(out("list.txt"));
    f.Commit();
    QStringList wanted = kept;
    wanted << "list.txt";
    wanted.sort();
    EXPECT_EQ(folder(), wanted);
}
