#include "support/program_harness.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

namespace {

using MainWindowScreenTest = ProgramUnderTest;

// Set for the copy of this test program that runs with large fonts.
constexpr char kLargeFontsRun[] = "CORVALE_TEST_LARGE_FONTS";

// Run in that copy: the main window, as start-up leaves it, lies inside the
// screen's work area, frame and all.
TEST_F(MainWindowScreenTest, WithLargeFontsTheMainWindowFitsTheWorkArea)
{
    if (!qEnvironmentVariableIsSet(kLargeFontsRun))
        GTEST_SKIP() << "runs in the copy that the large-fonts test starts";
    WriteCatalog();
    frmMain& f = Start();
    const QRect work = f.widget()->screen()->availableGeometry();
    const QRect frame = f.widget()->frameGeometry();
    EXPECT_TRUE(work.contains(frame)) << "work area " << work.width() << "x" << work.height() << " at " << work.x()
                                      << "," << work.y() << "; window " << frame.width() << "x" << frame.height()
                                      << " at " << frame.x() << "," << frame.y();
}

// A screen that the default size does not fit: this test program again,
// scaled as with large fonts on a small screen.
TEST(MainWindowLargeFonts, TheMainWindowIsKeptInsideTheWorkArea)
{
    if (qEnvironmentVariableIsSet(kLargeFontsRun))
        GTEST_SKIP();
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kLargeFontsRun), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=MainWindowScreenTest.WithLargeFontsTheMainWindowFitsTheWorkArea")});
    ASSERT_TRUE(run.waitForStarted(10000));
    if (!run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished(5000);
        FAIL() << "the large-fonts run did not end";
    }
    const QString output = QString::fromLocal8Bit(run.readAll());
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
