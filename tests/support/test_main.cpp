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
    return RUN_ALL_TESTS();
}
