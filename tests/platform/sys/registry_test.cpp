/*
 * Checks a registry emulation kept in a file: root names map to handles, full paths split into
 * root and sub key, and values go through CreateRegKey, SetRegValue and GetRegValue. A key must be
 * created before it accepts values. Malformed paths open a message box, which DialogScript
 * answers, while an unknown root fails without one. Some tests also look at the store itself, for
 * its mode, its stored bytes or its absence.
 */
#include "sys_fixture.h"

#include "platform/runtime/dialogs.h"
#include "platform/sys/registry.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFile>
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

    // A message appears when the path doesn't begin with a root name or ends in a backslash.
    // HKEY_NOWHERE has the right form but no handle, so it gives root 0 quietly.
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
        // Both results start with values that no case expects, so a ParseRegKey that left them
        // alone would be noticed.
        uint32_t root = 1;
        QString subKey = "stale";
        ParseRegKey(c.path, root, subKey);
        EXPECT_EQ(root, c.root) << c.path.toStdString();
        // The sub key is compared only where a root was found.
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

namespace {
// The value as read, or "<failed>" when the read reports a failure.
QString read(const QString& key, const QString& name)
{
    // Starts non-empty to show that a failed read clears the caller's string.
    QString value = QStringLiteral("left over");
    if (!GetRegValue(key, name, value)) {
        EXPECT_TRUE(value.isEmpty());
        return QStringLiteral("<failed>");
    }
    return value;
}
} // namespace

TEST_F(Registry, ValuesRoundTripThroughTheStore)
{
    EXPECT_EQ(read(kDeluxe, "DBQ"), "<failed>");   // no key yet
    SetRegValue(kDeluxe, "DBQ", "deluxecd.mdb");    // a missing key takes nothing
    EXPECT_EQ(read(kDeluxe, "DBQ"), "<failed>");

    CreateRegKey(kDeluxe);
    EXPECT_EQ(read(kDeluxe, "DBQ"), "<failed>");   // key, but no value
    SetRegValue(kDeluxe, "DBQ", "deluxecd.mdb");
    SetRegValue(kDeluxe, "DefaultDir", "/home/me/cd player");
    EXPECT_EQ(read(kDeluxe, "DBQ"), "deluxecd.mdb");
    // Lower-casing the path also changes the root name, where case counts, so that part is put
    // back. The rest of the path and the value name match in either case.
    EXPECT_EQ(read(kDeluxe.toLower().replace("hkey_current_user", "HKEY_CURRENT_USER"), "dbq"),
              "deluxecd.mdb");                       // names without case
    // A value belongs to its exact key; the parent key does not see it.
    EXPECT_EQ(read("HKEY_CURRENT_USER\\Software\\ODBC", "DBQ"), "<failed>");

    const QString corvale = "HKEY_LOCAL_MACHINE\\Software\\Varnek\\Corvale";
    CreateRegKey(corvale);
    // Values are stored with a terminating NUL and read into a limited space: 254 characters plus
    // NUL make 255 and fit, 255 plus NUL make 256 and fail.
    const struct {
        QString value;
        QString read;
    } cases[] = {
        {"", ""},
        {"2", "2"},
        {"  padded  ", "padded  "},          // leading blanks are lost, trailing kept
        {"   ", ""},
        {QString(254, 'x'), QString(254, 'x')},
        {QString(255, 'x'), "<failed>"},     // with its NUL it needs 256
        {QString::fromUtf8("Caf\u00e9"), QString::fromUtf8("Caf\u00e9")},
        {"Error", "Error"},                  // a value like any other
        {"Errands/cd player", "Errands/cd player"},
    };
    for (const auto& c : cases) {
        SetRegValue(corvale, "AppPath", c.value);
        EXPECT_EQ(read(corvale, "AppPath"), c.read) << c.value.size();
    }

    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(settings::RegistryStore()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_TRUE(readRaw(settings::RegistryStore()).contains("\\u0000"));   // stored with its NUL
}

TEST_F(Registry, BadPathsGiveEmptyValues)
{
    DialogScript script;
    EXPECT_EQ(read("HKEY_NOWHERE\\Software", "x"), "<failed>");
    EXPECT_EQ(script.count(), 0);

    // One answer for each malformed path below: the read, the create and the set each show one
    // message.
    script.answer(vbOK).answer(vbOK).answer(vbOK);
    EXPECT_EQ(read("Software\\ODBC", "x"), "<failed>");
    CreateRegKey("HKEY_CURRENT_USER\\Software\\Corvale\\");
    SetRegValue("SOFTWARE", "x", "y");
    EXPECT_EQ(script.count(), 3);
    EXPECT_FALSE(QFileInfo::exists(settings::RegistryStore()));   // nothing was written
}

TEST_F(Registry, AValueStoredWithoutItsNulKeepsItsLastCharacter)
{
    // Another writer of the store may leave the terminating NUL out.
    QDir().mkpath(QFileInfo(settings::RegistryStore()).absolutePath());
    QFile f(settings::RegistryStore());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Being a raw string, this keeps its backslashes for the JSON parser. Keys and value names are
    // indexed in lower case, with the original spelling stored beside them.
    f.write(R"({"hkey_current_user\\software\\odbc\\odbc.ini\\deluxecd":
               {"path": "HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\DeluxeCD",
                "values": {"dbq": ["DBQ", "deluxe.cdb"], "defaultdir": ["DefaultDir", "/srv/cd  "],
                           "two": ["Two", "ab\u0000\u0000"]}}})");
    f.close();
    EXPECT_EQ(read(kDeluxe, "DBQ"), "deluxe.cdb");
    // Trailing blanks go here but stay in the "padded  " case above, because there the stored NUL
    // comes after them and shields them from trimming.
    EXPECT_EQ(read(kDeluxe, "DefaultDir"), "/srv/cd");
    EXPECT_EQ(read(kDeluxe, "Two"), QString("ab") + QChar(0));   // only one NUL goes
}
