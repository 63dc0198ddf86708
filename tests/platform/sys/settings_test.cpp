/*
 * Checks the settings from first use to reset: built-in defaults, stored values that override
 * them, and the folder they live in. Reading must not create the file; the first SetValue does,
 * with modes that shut out other users. The steps build on each other, so their order matters.
 */
#include "sys_fixture.h"

#include "platform/sys/settings.h"

#include <QFileInfo>

#include <sys/stat.h>

using Settings = SysTest;

TEST_F(Settings, DefaultsStoredValuesAndPrivacy)
{
    EXPECT_EQ(settings::Folder(), file("config") + "/corvale");
    EXPECT_EQ(settings::DatabasePassword(), settings::kDefaultDatabasePassword);
    EXPECT_EQ(settings::UpdateServer(), "https://www.varneksoftware.com");
    EXPECT_EQ(settings::MakerWebsite(), "http://www.varneksoftware.com");
    EXPECT_EQ(settings::MakerEmail(), "info@varneksoftware.com");
    EXPECT_EQ(settings::UpdaterPublisher(), "Varnek Software");
    EXPECT_EQ(settings::UpdaterPublicKey(), "");
    EXPECT_EQ(settings::CodePage(), "Windows-1252");
    EXPECT_EQ(settings::WindowsDir(), file("data") + "/corvale/windows");
    EXPECT_EQ(settings::RegistryStore(), file("config") + "/corvale/registry.ini");
    EXPECT_EQ(settings::UpdateFolder(), file("cache") + "/corvale/update");
    EXPECT_FALSE(QFileInfo::exists(settings::FilePath()));   // reading writes nothing

    // The password holds characters with a meaning in ini syntax, which must come back unchanged.
    settings::SetValue("DatabasePassword", "s3cret;=[x]");
    settings::SetValue("UpdateServer", "127.0.0.1:8080");
    EXPECT_EQ(settings::DatabasePassword(), "s3cret;=[x]");
    EXPECT_EQ(settings::UpdateServer(), "127.0.0.1:8080");
    EXPECT_EQ(settings::MakerEmail(), "info@varneksoftware.com");

    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(settings::FilePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(QFile::encodeName(settings::Folder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Reset uncovers the default again.
    settings::Reset("DatabasePassword");
    EXPECT_EQ(settings::DatabasePassword(), settings::kDefaultDatabasePassword);
    // An unknown name gives an empty string, not an error.
    EXPECT_EQ(settings::Value("NoSuchSetting"), "");

    // Another user's folder: the settings follow XDG_CONFIG_HOME.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(file("other")));
    // The server stored above is not seen here, so values come from the folder that is current at
    // the time of the call.
    EXPECT_EQ(settings::UpdateServer(), "https://www.varneksoftware.com");
    qunsetenv("XDG_CONFIG_HOME");
    // With the variable unset, the folder falls back to .config; the fixture's TearDown restores
    // the variable afterwards.
    EXPECT_TRUE(settings::Folder().endsWith("/.config/corvale"));
}
