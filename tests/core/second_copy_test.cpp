// Two real copies of the program: the second finds the first, hands over and
// ends without touching the catalogue; the first, asked to end by the system,
// leaves its catalogue compacted and at rest.

#include "support/catalog_fixture.h"
#include "support/temp_folder.h"

#include "platform/win/single_instance.h"
#include "platform/win/window_api.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <functional>

namespace {

QByteArray Signature(const QString& path)
{
    return fixture::FileBytes(path).mid(4, 15);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

class SecondCopyTest : public testing::Test {
protected:
    void SetUp() override
    {
        const QString bin = QStringLiteral(CORVALE_BIN_DIR);
        ASSERT_TRUE(QFile::copy(bin + "/corvale", program()));
        QFile::setPermissions(program(), QFile::permissions(program()) | QFileDevice::ExeOwner);
        ASSERT_TRUE(QFile::copy(bin + "/data.dll", app.file("data.dll")));
        QDir().mkpath(home.file("config"));
        QDir().mkpath(home.file("data"));
        QDir().mkpath(home.file("runtime"));
        QFile::setPermissions(home.file("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("XDG_CONFIG_HOME", home.file("config"));
        env.insert("XDG_DATA_HOME", home.file("data"));
        env.insert("XDG_RUNTIME_DIR", home.file("runtime"));
        env.insert("TMPDIR", home.path());
    }
    void TearDown() override
    {
        for (QProcess* p : {&first, &second}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    QString program() const { return app.file("corvale"); }
    QString catalog() const { return app.file("data.cdb"); }
    void launch(QProcess& p)
    {
        p.setProcessEnvironment(env);
        p.setProgram(program());
        p.setWorkingDirectory(app.path());
        p.start();
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    TempFolder app;
    TempFolder home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QProcess first;
    QProcess second;
};

TEST_F(SecondCopyTest, TheSecondCopyLeavesTheCatalogueAloneAndTheFirstEndsAtRest)
{
    launch(first);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(catalog()) && Signature(catalog()) == "Standard Jet DB"; }, 20000));
    // Let the first copy finish its start-up and list its first folder.
    QThread::msleep(1500);
    ASSERT_EQ(first.state(), QProcess::Running);
    const QDateTime touched = QFileInfo(catalog()).lastModified();
    const QByteArray bytes = fixture::FileBytes(catalog());

    launch(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(fixture::FileBytes(catalog()), bytes);
    EXPECT_EQ(QFileInfo(catalog()).lastModified(), touched);
    EXPECT_EQ(first.state(), QProcess::Running);

    // The system asks the first copy to end: a close like any other.
    ::kill(pid_t(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_EQ(Signature(catalog()), QByteArray("Standard Jet DF"));
    EXPECT_FALSE(QFile::exists(app.file("data.compacted")));
    EXPECT_FALSE(QFile::exists(catalog() + "-wal"));
}

// With the first copy's main window minimised, a second copy restores it,
// although the second copy's own splash window carries the same caption.
TEST_F(SecondCopyTest, TheSecondCopyRestoresTheFirstCopysMinimisedWindow)
{
    launch(first);
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(catalog()) && Signature(catalog()) == "Standard Jet DB"; }, 20000));

    // This test program looks at the first copy as a later copy would.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    ReleaseSingleInstance();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.file("runtime")));
    ASSERT_FALSE(ClaimSingleInstance());
    HWND main = 0;
    ASSERT_TRUE(WaitFor([&] { return (main = FindFirstCopyWindow({}, QStringLiteral("Corvale"))) != 0; }, 20000));
    // The first copy's splash window goes 2.5 s after its start-up ends.
    QThread::msleep(3500);
    main = FindFirstCopyWindow({}, QStringLiteral("Corvale"));
    ASSERT_NE(main, 0);
    ShowWindow(main, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(main) != 0; }, 5000));

    launch(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return IsIconic(main) == 0; }, 5000)) << "the first copy's window is restored";
    EXPECT_TRUE(IsWindowVisible(main));

    ReleaseSingleInstance();
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

} // namespace
