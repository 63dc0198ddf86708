#include "sys_fixture.h"

#include "platform/runtime/dialogs.h"
#include "platform/sys/registry.h"
#include "platform/sys/settings.h"

#include <QFileInfo>

#include <sys/stat.h>

using Registry = SysTest;

namespace {
const QString kDeluxe = "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\DeluxeCD";
}

TEST_F(Registry, RootKeysAndPaths)
{
    EXPECT_EQ(GetRootKeyHandle("HKEY_CLASSES_ROOT"), 0x80000000u);
    EXPECT_EQ(GetRootKeyHandle("HKEY_LOCAL_MACHINE"), 0x80000002u);
    EXPECT_EQ(GetRootKeyHandle("HKEY_DYN_DATA"), 0x80000006u);
    EXPECT_EQ(GetRootKeyHandle("hkey_current_user"), 0u);   // case counts
    EXPECT_EQ(GetRootKeyHandle(""), 0u);

    const struct {
        QString path;
        uint32_t root;
        QString subKey;
        bool message;
    } cases[] = {
        {kDeluxe, HKEY_CURRENT_USER, "Software\\ODBC\\ODBC.INI\\DeluxeCD", false},
        {"HKEY_USERS", HKEY_USERS, "", false},
        {"HKEY_NOWHERE\\Software", 0, "Software", false},
        {"Software\\Corvale", 0, "", true},
        {"HKEY_CURRENT_USER\\Software\\", 0, "", true},
        {"", 0, "", true},
    };
    for (const auto& c : cases) {
        DialogScript script;
        if (c.message)
            script.answer(vbOK);
        uint32_t root = 1;
        QString subKey = "stale";
        ParseRegKey(c.path, root, subKey);
        EXPECT_EQ(root, c.root) << c.path.toStdString();
        if (c.root) {
            EXPECT_EQ(subKey, c.subKey);
        }
        ASSERT_EQ(script.count(), c.message ? 1 : 0) << c.path.toStdString();
        if (c.message) {
            EXPECT_EQ(script.last().prompt, "Incorrect Format:\n\n" + c.path);
            EXPECT_EQ(script.last().buttons, vbOKOnly);
            EXPECT_EQ(script.last().title, "Corvale");
        }
    }
}

TEST_F(Registry, ValuesRoundTripThroughTheStore)
{
    EXPECT_EQ(GetRegValue(kDeluxe, "DBQ"), Variant("Error"));   // no key yet
    SetRegValue(kDeluxe, "DBQ", "deluxecd.mdb");                // a missing key takes nothing
    EXPECT_EQ(GetRegValue(kDeluxe, "DBQ"), Variant("Error"));

    CreateRegKey(kDeluxe);
    EXPECT_EQ(GetRegValue(kDeluxe, "DBQ"), Variant("Error"));   // key, but no value
    SetRegValue(kDeluxe, "DBQ", "deluxecd.mdb");
    SetRegValue(kDeluxe, "DefaultDir", "/home/me/cd player");
    EXPECT_EQ(GetRegValue(kDeluxe, "DBQ"), Variant("deluxecd.mdb"));
    EXPECT_EQ(GetRegValue(kDeluxe.toLower().replace("hkey_current_user", "HKEY_CURRENT_USER"), "dbq"),
              Variant("deluxecd.mdb"));                          // names without case
    EXPECT_EQ(GetRegValue("HKEY_CURRENT_USER\\Software\\ODBC", "DBQ"), Variant("Error"));

    const QString corvale = "HKEY_LOCAL_MACHINE\\Software\\Varnek\\Corvale";
    CreateRegKey(corvale);
    const struct {
        QString value;
        QVariant read;   // a text, or "Error"
    } cases[] = {
        {"", ""},
        {"2", "2"},
        {"  padded  ", "padded  "},          // leading blanks are lost, trailing kept
        {"   ", ""},
        {QString(254, 'x'), QString(254, 'x')},
        {QString(255, 'x'), "Error"},        // with its NUL it needs 256
        {QString::fromUtf8("Caf\u00e9"), QString::fromUtf8("Caf\u00e9")},
    };
    for (const auto& c : cases) {
        SetRegValue(corvale, "AppPath", c.value);
        EXPECT_EQ(GetRegValue(corvale, "AppPath").toString(), c.read.toString()) << c.value.size();
    }

    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(settings::RegistryStore()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(readRaw(settings::RegistryStore()).contains("\\u0000"));   // stored with its NUL
}

TEST_F(Registry, BadPathsGiveEmptyValues)
{
    DialogScript script;
    EXPECT_TRUE(GetRegValue("HKEY_NOWHERE\\Software", "x").isEmpty());
    EXPECT_EQ(script.count(), 0);

    script.answer(vbOK).answer(vbOK).answer(vbOK);
    EXPECT_TRUE(GetRegValue("Software\\ODBC", "x").isEmpty());
    CreateRegKey("HKEY_CURRENT_USER\\Software\\Corvale\\");
    SetRegValue("SOFTWARE", "x", "y");
    EXPECT_EQ(script.count(), 3);
    EXPECT_FALSE(QFileInfo::exists(settings::RegistryStore()));   // nothing was written
}
