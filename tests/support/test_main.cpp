#include "platform/runtime/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

// Every test program runs with a real application object so that windows,
// timers and the clipboard behave as they do in Corvale itself.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    // A message box that no test script answers fails the test instead of
    // waiting for a user.
    SetDialogFailureReporter([](const QString& message) { ADD_FAILURE() << message.toStdString(); });
    SetDialogHandler(UnscriptedDialogs());
    return RUN_ALL_TESTS();
}
