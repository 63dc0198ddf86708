/*
 * Checks that one copy of a program holds a named lock and that a second copy can find and control
 * the first one's window. The main test starts this same executable again as a child, which claims
 * the lock, shows its windows and prints "ready" before the parent goes on. The parent then tries
 * the lock, works on the child's window through a remote handle, and ends the child by closing its
 * input. A further test stays in one process and checks where the socket and lock files are placed
 * and which of them are removed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/single_instance.h"
#include "platform/win/window_api.h"

namespace {

// The first copy, run as a child process of this test program: claims the
// lock, shows a minimised window captioned as the program's main window,
// says "ready", and runs until its standard input closes.
constexpr const char* kChildVar = "CORVALE_FIRST_COPY_NAME";
// Both processes use this text: the child as its window title, the parent as the caption to search
// for.
const QString kCaption = QStringLiteral("Corvale");

TEST(SingleInstanceFirstCopy, Run)
{
    // The parent sets this variable for the child alone. In an ordinary run of all tests it is
    // unset and the test skips itself.
    const QString name = qEnvironmentVariable(kChildVar);
    if (name.isEmpty())
        GTEST_SKIP() << "runs only as the first copy of the two-process test";
    ASSERT_TRUE(ClaimSingleInstance(name));
    QWidget main;
    RegisterWindow(&main);
    main.setWindowTitle(kCaption);
    main.show();
    main.showMinimized();
    // A second window with another title, so the parent's search has to pick by caption and cannot
    // take just any window of the child.
    QWidget other;
    RegisterWindow(&other);
    other.setWindowTitle(QStringLiteral("Search"));
    printf("ready\n");
    // Standard output is a pipe here and is buffered in blocks. Without the flush the parent would
    // not see the word while the child keeps running.
    fflush(stdout);
    QTimer poll;
    // ends when the parent closes our input (or after a minute at most)
    QElapsedTimer age;
    age.start();
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (age.elapsed() > 60000 || feof(stdin))
            qApp->quit();
    });
    QSocketNotifier input(fileno(stdin), QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&]() {
        char buffer[64];
        // A closed pipe counts as readable and read then returns 0, which ends the event loop.
        // Bytes that do arrive are thrown away.
        if (read(fileno(stdin), buffer, sizeof buffer) <= 0)
            qApp->quit();
    });
    poll.start(100);
    qApp->exec();
    ReleaseSingleInstance();
}

TEST(SingleInstance, SecondCopyReachesTheFirstCopysWindowByCaption)
{
    // A fresh random name keeps the lock apart from earlier runs and from runs at the same time.
    const QString name = QStringLiteral("corvale-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVar, name);
    // The child draws to memory, so it needs no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    first.setProcessEnvironment(env);
    first.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceFirstCopy.Run"});
    ASSERT_TRUE(first.waitForStarted(10000));
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    // Output is gathered piece by piece, since googletest prints its own lines and "ready" may
    // arrive split. The loop also ends after 20 seconds or when the child exits early.
    while (!out.contains("ready") && waited.elapsed() < 20000 && first.state() == QProcess::Running)
        if (first.waitForReadyRead(500))
            out += first.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready")) << out.constData();

    EXPECT_FALSE(ClaimSingleInstance(name)) << "the lock is held by the first copy";
    EXPECT_FALSE(IsFirstInstance());

    // our own window of another caption is no match; the first copy's is
    QWidget mine;
    RegisterWindow(&mine);
    mine.setWindowTitle(QStringLiteral("Looking for other instance of Corvale"));
    const HWND h = FindWindow({}, kCaption);
    ASSERT_NE(h, 0);
    EXPECT_TRUE(IsRemoteWindow(h));
    EXPECT_FALSE(IsWindow(h)) << "not one of this process's windows";
    EXPECT_EQ(FindWindow({}, QStringLiteral("corvale")), 0) << "captions match exactly";
    EXPECT_EQ(FindWindow({}, QStringLiteral("Looking for other instance of Corvale")), HandleOf(&mine));

    EXPECT_TRUE(IsIconic(h));
    ShowWindow(h, SW_RESTORE);
    // Asked right after ShowWindow with no waiting, so the first copy must have carried out the
    // command by the time that call returns.
    EXPECT_FALSE(IsIconic(h)) << "restored in the first copy";
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(SetForegroundWindow(h));

    // Gives the child the end of its input, so it leaves its event loop and releases the lock
    // itself.
    first.closeWriteChannel();
    EXPECT_TRUE(first.waitForFinished(20000));
    if (first.state() != QProcess::NotRunning)
        first.kill();
    first.waitForFinished(5000);
    ReleaseSingleInstance();

    EXPECT_TRUE(ClaimSingleInstance(name)) << "the lock goes with the first copy";
    EXPECT_EQ(FindWindow({}, kCaption), 0);
    ReleaseSingleInstance();
}

// True for a socket at exactly this path. lstat does not follow links, so a link to a socket does
// not count, and neither does a missing file.
bool IsSocket(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode);
}

// The socket lives beside the lock in the private runtime folder; a socket of
// the same name in the shared temporary folder (another copy's, or anyone's)
// is neither used nor removed.
TEST(SingleInstance, TheSocketLivesBesideTheLockAndOthersStayAlone)
{
    // Remembered separately from the value, because a variable that is unset and one that is empty
    // must be restored differently.
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Has to be set before the claim, which places its files in the folder named here.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const QString name = QStringLiteral("corvale-test-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    const QString shared = QDir::tempPath() + QStringLiteral("/%1-%2.instance").arg(name).arg(getuid());
    QLocalServer other;
    // With a full path QLocalServer creates its socket at that very place.
    ASSERT_TRUE(other.listen(shared));

    EXPECT_TRUE(ClaimSingleInstance(name));
    EXPECT_TRUE(IsSocket(runtime.filePath(name + ".instance")));
    EXPECT_TRUE(QFileInfo::exists(runtime.filePath(name + ".lock")));
    EXPECT_TRUE(IsSocket(shared)) << "another's socket is left where it is";
    EXPECT_TRUE(other.isListening());
    ReleaseSingleInstance();
    EXPECT_FALSE(IsSocket(runtime.filePath(name + ".instance"))) << "the own socket goes with its copy";
    EXPECT_TRUE(IsSocket(shared));

    // Closed after the last check, because closing a QLocalServer also removes its socket file.
    other.close();
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
