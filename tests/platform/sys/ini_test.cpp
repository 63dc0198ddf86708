/*
 * Exercises reading and writing of ini files, both by single calls on a path and through
 * IniDocument, which holds the text in memory. Files are written as raw bytes and compared byte
 * for byte afterwards, because a change must leave other lines, their spacing and their line ends
 * alone. ReadIniString and WriteIniString answer failures with the default or with silence; the
 * document reports through a flag or a return value instead.
 */
#include "sys_fixture.h"

#include "platform/sys/files.h"
#include "platform/sys/ini.h"

#include <QDir>

using Ini = SysTest;

TEST_F(Ini, ReadingValues)
{
    const QString f = file("cdplayer.ini");
    // The text mixes the awkward cases: a key before any section, blanks around names, a section
    // that appears twice in different case, characters after a closing bracket, and a last line
    // without an end.
    writeRaw(f, "stray=before any section\r\n"
                "[4A0B5C07]\r\n"
                "EntryType=1\r\n"
                "  Artist  =  The Band  \r\n"
                "title=A=B\r\n"
                "empty=\r\n"
                "[ Spaced ]\n"
                "k=lf line ends\n"
                "[4a0b5c07]\r\n"
                "artist=second section of the same name\r\n"
                "[odd]x\r\n"
                "k=odd\r\n"
                "[last]\r\n"
                "k=no final line end");
    // A value runs from the first equals sign, so title gives "A=B". The stray key belongs to no
    // section, and asking with an empty section name gives the default.
    const struct {
        const char* section;
        const char* key;
        const char* def;
        QString expected;
    } cases[] = {
        {"4A0B5C07", "artist", "", "The Band"},          // names without case, blanks trimmed
        {"4a0b5c07", "ARTIST", "", "The Band"},          // the first section of a name counts
        {"4A0B5C07", "title", "", "A=B"},
        {"4A0B5C07", "empty", "dflt", ""},               // a value equal to "" is not the default
        {"4A0B5C07", "numtracks", "no", "no"},
        {"Spaced", "k", "", "lf line ends"},
        {"odd", "k", "", "odd"},
        {"last", "k", "", "no final line end"},
        {"missing", "k", "1", "1"},
        {"", "stray", "d", "d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniString(f, c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
    EXPECT_EQ(ReadIniString(file("missing.ini"), "s", "k", "default"), "default");
}

TEST_F(Ini, ValuesAreReadWhole)
{
    const QString f = file("long.ini");
    // The lengths lie on both sides of 255, where a fixed buffer would cut. Each round replaces
    // the same key, so the file holds one value line throughout.
    for (const int length : {254, 255, 300, 5000}) {
        const QString longValue = QString(length, 'v');
        WriteIniString(f, "s", "k", longValue);
        EXPECT_EQ(readRaw(f), "[s]\r\nk=" + longValue.toLatin1() + "\r\n");   // written whole
        EXPECT_EQ(ReadIniString(f, "s", "k"), longValue) << length;
        EXPECT_EQ(ReadIniString(f, "s", "none", QString(length, 'd')), QString(length, 'd'));
    }
}

TEST_F(Ini, WritingChangesOnlyTheKeysLine)
{
    const QString f = file("cdplayer.ini");
    const QByteArray before = "; comment\r\n[a]\r\nx = 1\r\ny=2\r\n\r\n[b]\nz=3\n";
    writeRaw(f, before);

    // Section and key match without case, and the file's own spelling "x" stays. Every CR and LF
    // in the value becomes a blank, so CR LF leaves two; otherwise the value would spill into
    // lines of its own.
    WriteIniString(f, "A", "X", "one\r\ntwo\rthree\nfour");
    EXPECT_EQ(readRaw(f), "; comment\r\n[a]\r\nx=one  two three four\r\ny=2\r\n\r\n[b]\nz=3\n");

    writeRaw(f, before);
    WriteIniString(f, "a", "new", "v");    // after the section's last line, before the blank one
    EXPECT_EQ(readRaw(f), "; comment\r\n[a]\r\nx = 1\r\ny=2\r\nnew=v\r\n\r\n[b]\nz=3\n");

    writeRaw(f, before);
    WriteIniString(f, "c", "k", QString::fromUtf8("Café"));
    EXPECT_EQ(readRaw(f), before + "[c]\r\nk=Caf\xe9\r\n");
    EXPECT_EQ(ReadIniString(f, "c", "k"), QString::fromUtf8("Café"));

    writeRaw(f, "[a]\r\nx=1");              // no final line end
    WriteIniString(f, "a", "y", "2");
    WriteIniString(f, "b", "z", "3");
    // The unfinished last line is closed first; without that the new key would be glued to "x=1".
    EXPECT_EQ(readRaw(f), "[a]\r\nx=1\r\ny=2\r\n[b]\r\nz=3\r\n");

    const QString made = file("new.ini");
    WriteIniString(made, "4A0B5C07", "EntryType", "1");
    WriteIniString(made, "4A0B5C07", "0", "Track one");
    EXPECT_EQ(readRaw(made), "[4A0B5C07]\r\nEntryType=1\r\n0=Track one\r\n");

    // Failures are silent and change nothing.
    WriteIniString(file("no/folder.ini"), "s", "k", "v");
    SetAttr(made, vbReadOnly);
    WriteIniString(made, "s", "k", "v");
    EXPECT_EQ(readRaw(made), "[4A0B5C07]\r\nEntryType=1\r\n0=Track one\r\n");
}

TEST_F(Ini, RewrittenFileKeepsItsAttributes)
{
    const QString f = file("hidden.ini");
    writeRaw(f, "[s]\r\nk=1\r\n");
    SetAttr(f, vbHidden | vbArchive);
    WriteIniString(f, "s", "k", "2");
    EXPECT_EQ(ReadIniString(f, "s", "k"), "2");
    // A rewrite that made a new file without copying the marks would lose them here.
    EXPECT_EQ(GetAttr(f), vbHidden | vbArchive);
}

// The document reads the file once: what it answers stays as it was read,
// and its changes are the same as WriteIniString's, key by key.
TEST_F(Ini, ADocumentIsReadOnceAndChangedInMemory)
{
    const QString f = file("cdplayer.ini");
    const QByteArray before = "; comment\r\n[a]\r\nx = 1\r\ny=2\r\n\r\n[b]\nz=3\n[A]\r\nx=second a\r\n"
                              "[Caf\xe9]\r\n\xc9t\xe9=summer";
    writeRaw(f, before);
    bool readable = false;
    // The flag tells a file that was read from one that was not, which the text alone cannot do,
    // as an empty file also gives no bytes.
    IniDocument ini = IniDocument::Read(f, &readable);
    ASSERT_TRUE(readable);
    writeRaw(f, "[a]\r\nx=changed on disk\r\n");
    EXPECT_EQ(ini.Value("A", "X"), "1");
    EXPECT_EQ(ini.Value("b", "z"), "3");
    EXPECT_EQ(ini.Value("b", "x", "none"), "none");
    EXPECT_TRUE(ini.HasSection("B"));
    EXPECT_FALSE(ini.HasSection("comment"));
    // Ignoring case has to cover accented letters as well, both in section names and in keys.
    EXPECT_EQ(ini.Value(QString::fromUtf8("CAF\u00c9"), QString::fromUtf8("\u00e9T\u00c9")), "summer");
    EXPECT_EQ(ini.Bytes(), before);

    // The order matters, as the changes pile up: the first one for "c" creates the section and the
    // next adds to it.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } changes[] = {{"a", "new", "v"}, {"A", "X", "one\r\ntwo"}, {"c", "k", "new section"}, {"c", "l", "after it"},
                   {"a", "y", "3"}, {"b", "z2", "lf section"}};
    // The file goes back to the text the document was read from, so that both start equal and can
    // be compared after each change.
    writeRaw(f, before);
    for (const auto& c : changes) {
        EXPECT_FALSE(ini.SetValue(c.section, c.key, c.value));
        WriteIniString(f, c.section, c.key, c.value);
        EXPECT_EQ(ini.Bytes(), readRaw(f)) << c.section << "/" << c.key;
        EXPECT_EQ(ini.Value(c.section, c.key), QString(c.value).replace("\r\n", "  ")) << c.key;
    }
    EXPECT_TRUE(ini.SetValue("c", "k", QString::fromUtf8("\u5468 Caf\u00e9")));   // no place in the code page
    EXPECT_EQ(ini.Value("c", "k"), QString::fromUtf8("? Caf\u00e9"));
    // The return value reports characters lost to the code page, not question marks: one that was
    // in the value from the start is no loss.
    EXPECT_FALSE(ini.SetValue("c", "k", "Who?"));

    // Starts as true so that the check below proves the call has cleared it.
    bool missing = true;
    EXPECT_EQ(IniDocument::Read(file("none.ini"), &missing).Bytes(), QByteArray());
    EXPECT_FALSE(missing);
}

TEST_F(Ini, ReplacingTheFileLeavesTheWholeNewTextAndNothingBesideIt)
{
    const QString f = file("folder/cdplayer.ini");
    QDir().mkpath(file("folder"));
    writeRaw(f, "[s]\r\nk=1\r\n");
    SetAttr(f, vbHidden | vbArchive);
    IniDocument ini = IniDocument::Read(f);
    ini.SetValue("s", "k", "2");
    ini.SetValue("t", "k", "3");
    EXPECT_TRUE(ReplaceIniFile(f, ini));
    EXPECT_EQ(readRaw(f), "[s]\r\nk=2\r\n[t]\r\nk=3\r\n");
    EXPECT_EQ(GetAttr(f), vbHidden | vbArchive);
    // Hidden and system entries are listed too, so a leftover working file would show up even if
    // it carried the marks.
    EXPECT_EQ(QDir(file("folder")).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"cdplayer.ini"});

    // A read-only file is not replaced.
    SetAttr(f, vbReadOnly);
    ini.SetValue("s", "k", "4");
    // The document already holds "4" at this point; a refused replacement leaves the file with the
    // earlier text.
    EXPECT_FALSE(ReplaceIniFile(f, ini));
    EXPECT_EQ(readRaw(f), "[s]\r\nk=2\r\n[t]\r\nk=3\r\n");
    EXPECT_FALSE(ReplaceIniFile(file("no/folder.ini"), ini));
}
