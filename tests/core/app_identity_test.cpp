#include "core/app_identity.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

// The desktop appends an application's display name to every window title
// ("Confirm Delete — Corvale"); Corvale's windows show their captions alone.
TEST(AppIdentityTest, NoDisplayNameIsAppendedToWindowTitles)
{
    ConfigureApplication();
    EXPECT_EQ(QGuiApplication::applicationName(), "corvale");
    // unset, the display name falls back to the application name
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
    EXPECT_FALSE(QGuiApplication::quitOnLastWindowClosed());
}
