#include "platform/runtime/application.h"
#include "platform/runtime/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>
#include <QTemporaryDir>

// Every test program runs with a real application object so that windows,
// timers and the clipboard behave as they do in Corvale itself.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings, the registry store and the Windows folder of a test run live in a
    // folder of its own, never in the user's.
    QTemporaryDir home;
    if (qEnvironmentVariableIsEmpty("CORVALE_KEEP_HOME")) {
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    }
    Application app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // A message box that no test script answers fails the test instead of
    // waiting for a user.
    SetDialogFailureReporter([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    SetDialogHandler(UnscriptedDialogs());
    return RUN_ALL_TESTS();
}
