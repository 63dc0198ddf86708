/*
 * Checks the application's title, folder, executable name and version number, and that passing a
 * null QString to SetAppPath() ends an override and brings the real folder back.
 */
#include "platform/runtime/app_info.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(AppInfo, IdentityAndOverrides)
{
    EXPECT_EQ(AppTitle(), "Corvale");
    EXPECT_EQ(AppPath(), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(AppPath().endsWith('/'));
    EXPECT_EQ(AppEXEName(), "test_runtime");
    // Packs the three parts into one number: 2, 4 and 0 give 200 + 40 + 0 = 240.
    EXPECT_EQ(AppMajor() * 100 + AppMinor() * 10 + AppRevision(), 240);

    SetAppPath("/opt/corvale/");
    EXPECT_EQ(AppPath(), "/opt/corvale");
    SetAppPath("/");
    EXPECT_EQ(AppPath(), "/");   // the root keeps its separator
    SetAppPath(QString());
    EXPECT_EQ(AppPath(), QCoreApplication::applicationDirPath());

    SetAppEXEName("corvale");
    EXPECT_EQ(AppEXEName(), "corvale");
    SetAppEXEName(QString());
}
