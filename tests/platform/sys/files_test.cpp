/*
 * Runs the file functions on real files and checks contents, attributes, permission bits and error
 * numbers. Most tests lay down raw bytes with writeRaw, call the function under test, and look at
 * the result through readRaw, GetAttr or modeOf, so that a fault in the text or byte functions
 * cannot hide itself. Expected failures go through ErrorOf, which turns a raised RtError into a
 * number that can be compared.
 */
#include "sys_fixture.h"

#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/settings.h"

#include <QDir>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

// Gives the number of the RtError the step raises, or 0 when it ends normally, so an expected 0
// means success. Exceptions of other types pass through.
int ErrorOf(const std::function<void()>& step)
{
    try {
        step();
    } catch (const RtError& e) {
        return e.number();
    }
    return 0;
}

namespace {

// Follows links and keeps only the nine permission bits. A path that cannot be examined gives 0,
// the same answer as a file with no permissions at all.
mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// Root may write any file whatever its mode; on this thread it meets the
// modes as any other user does, for as long as this lives.
class AsAnOrdinaryUser {
public:
    AsAnOrdinaryUser()
    {
        // The current sets are saved before anything changes. For a user other than root, or when
        // they cannot be read, nothing is lowered and the destructor has nothing to undo.
        if (::geteuid() != 0 || ::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Version 3 of the interface spreads each set over two 32-bit words, hence two elements;
        // both capabilities cleared below lie in the first.
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Only the effective set loses the bits. They stay in the permitted set, without which the
        // destructor could not raise them again.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~AsAnOrdinaryUser()
    {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    // A copy would put the capabilities back when it ended, while the first object was still meant
    // to hold them down.
    AsAnOrdinaryUser(const AsAnOrdinaryUser&) = delete;
    AsAnOrdinaryUser& operator=(const AsAnOrdinaryUser&) = delete;

private:
    // Process id 0 means the calling thread, so other threads keep their capabilities.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

} // namespace

using Files = SysTest;

// An earlier updater marked read-only and hidden is replaced: its owner may
// take the marks off although the file's mode forbids writing to it.
TEST_F(Files, AReadOnlyFileLosesTheAttributeForItsOwner)
{
    const QString f = file("CorvaleUpdate.exe");
    writeRaw(f, "old");
    SetAttr(f, vbReadOnly | vbHidden);
    {
        const AsAnOrdinaryUser user;
        EXPECT_EQ(ErrorOf([&] { SetAttr(f, vbArchive); }), 0);
        EXPECT_EQ(GetAttr(f), vbArchive);
        // Deleting works only because the read-only mark has just been taken off; Kill refuses a
        // file that still carries it.
        EXPECT_EQ(ErrorOf([&] { Kill(f); }), 0);
    }
    EXPECT_FALSE(QFile::exists(f));

    // A file whose mode already forbids writing takes the marks too.
    const QString g = file("copied-from-cd");
    writeRaw(g, "x");
    ::chmod(QFile::encodeName(g).constData(), 0444);
    {
        const AsAnOrdinaryUser user;
        EXPECT_EQ(ErrorOf([&] { SetAttr(g, vbReadOnly | vbHidden); }), 0);
    }
    EXPECT_EQ(GetAttr(g), vbReadOnly | vbHidden);
    // The mode was 0444 before the marks were set, and marking must leave it so.
    EXPECT_EQ(modeOf(g), 0444u);
}

TEST_F(Files, AttributesAreKeptAndReadBack)
{
    const QString f = file("data.cdb");
    writeRaw(f, "x");
    EXPECT_EQ(GetAttr(f), vbArchive);   // a file nobody marked

    for (int attr : {vbNormal, vbReadOnly, vbHidden, vbSystem, vbArchive, vbReadOnly | vbHidden,
                     vbHidden | vbSystem | vbArchive, vbReadOnly | vbHidden | vbSystem | vbArchive}) {
        // vbNormal has to read back as vbNormal here, although a file that was never marked reads
        // as vbArchive.
        SetAttr(f, attr | vbDirectory | vbVolume);   // bits that are not attributes of a file go
        EXPECT_EQ(GetAttr(f), attr) << attr;
        EXPECT_EQ(IsReadOnlyAttr(f), bool(attr & vbReadOnly));
        EXPECT_EQ(IsHiddenAttr(f), bool(attr & vbHidden));
    }

    // Read-only takes every write bit; clearing it gives the owner's back.
    ::chmod(QFile::encodeName(f).constData(), 0664);
    SetAttr(f, vbReadOnly | vbArchive);
    EXPECT_EQ(modeOf(f), 0444u);
    SetAttr(f, vbArchive);
    // The earlier mode is not remembered: 0664 became 0444 and comes back as 0644, without the
    // group's write bit.
    EXPECT_EQ(modeOf(f), 0644u);

    // A file whose mode forbids writing counts as read-only without the attribute.
    const QString g = file("copied-from-cd");
    writeRaw(g, "x");
    ::chmod(QFile::encodeName(g).constData(), 0444);
    EXPECT_EQ(GetAttr(g), vbReadOnly | vbArchive);

    QDir().mkdir(file("folder"));
    EXPECT_EQ(GetAttr(file("folder")), vbDirectory);
    EXPECT_EQ(ErrorOf([&] { GetAttr(file("missing")); }), rterr::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { SetAttr(file("missing"), vbArchive); }), rterr::FileNotFound);
    // Unlike GetAttr, which raises for a missing file, this query simply answers false.
    EXPECT_FALSE(IsReadOnlyAttr(file("missing")));
}

TEST_F(Files, ExistenceFollowsTheAttributeMask)
{
    // Hidden and system must each be covered by the mask, while read-only and archive do not
    // matter. A file marked vbHidden | vbSystem is therefore not found with vbHidden alone, but
    // one marked vbReadOnly | vbArchive is found with vbNormal.
    const struct {
        int attributes;
        int mask;
        bool found;
    } cases[] = {
        {vbArchive, vbNormal, true},
        {vbReadOnly | vbArchive, vbNormal, true},
        {vbHidden, vbNormal, false},
        {vbHidden, vbHidden, true},
        {vbSystem, vbHidden, false},
        {vbSystem, vbSystem, true},
        {vbHidden | vbSystem, vbHidden, false},
        {vbHidden | vbSystem | vbReadOnly, vbHidden | vbSystem | vbReadOnly, true},
    };
    const QString f = file("f.txt");
    writeRaw(f, "x");
    for (const auto& c : cases) {
        SetAttr(f, c.attributes);
        EXPECT_EQ(FileExists(f, c.mask), c.found) << c.attributes << " / " << c.mask;
    }
    QDir().mkdir(file("folder"));
    EXPECT_FALSE(FileExists(file("folder")));
    EXPECT_TRUE(FileExists(file("folder"), vbDirectory));
    EXPECT_TRUE(FolderExists(file("folder")));
    // A wider mask admits more kinds of entry but does not make a missing one count as found.
    EXPECT_FALSE(FileExists(file("missing"), vbHidden | vbSystem | vbDirectory));
    EXPECT_FALSE(FileExists(QString()));
}

TEST_F(Files, RegularFilesWhateverTheirAttributes)
{
    const QString f = file("f.txt");
    writeRaw(f, "x");
    SetAttr(f, vbHidden | vbSystem | vbReadOnly);
    QDir().mkdir(file("folder"));
    // The link is judged by what it points to, so it counts as a regular file.
    QFile::link(f, file("link"));
    // A pipe exists and has a name like a file, but opening one can block until the other end is
    // opened, so it must not pass as regular.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file("pipe")).constData(), 0600), 0);
    const struct {
        QString path;
        bool regular;
    } cases[] = {
        {f, true},
        {file("link"), true},
        {file("folder"), false},
        {file("pipe"), false},
        {file("missing"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsRegularFile(c.path), c.regular) << c.path.toStdString();
}

TEST_F(Files, ReadOnlyFilesAreNotWrittenEvenByRoot)
{
    const QString f = file("data.cdb");
    writeRaw(f, "0123456789");
    SetAttr(f, vbReadOnly);
    // No AsAnOrdinaryUser here: when root runs the test, the system's own mode check would let the
    // write through, so the refusal has to come from the function.
    EXPECT_EQ(ErrorOf([&] { WriteBytes(f, 4, "AB"); }), rterr::PathFileAccessError);
    EXPECT_EQ(ErrorOf([&] { WriteTextLines(f, {"x"}); }), rterr::PathFileAccessError);
    EXPECT_EQ(ErrorOf([&] { Kill(f); }), rterr::PathFileAccessError);
    const QString other = file("other");
    writeRaw(other, "new");
    // Copying over a read-only file has its own error number, different from the one that writing
    // and deleting give.
    EXPECT_EQ(ErrorOf([&] { FileCopy(other, f); }), rterr::PermissionDenied);
    EXPECT_EQ(readRaw(f), "0123456789");

    SetAttr(f, vbArchive);
    WriteBytes(f, 4, "AB");
    EXPECT_EQ(readRaw(f), "0123AB6789");   // in place, nothing cut
}

TEST_F(Files, BytesAtAnOffset)
{
    const QString f = file("part.bin");
    WriteBytes(f, 0, "abc");                       // made when missing
    WriteBytes(f, 5, "Z");                         // past the end: the gap is zeros
    // "abc" fills offsets 0 to 2, the gap is 3 and 4, and "Z" lands at 5. The explicit length of 6
    // is needed because a plain literal would end at the first zero.
    EXPECT_EQ(readRaw(f), QByteArray("abc\0\0Z", 6));
    EXPECT_EQ(FileLen(f), 6);
    EXPECT_EQ(ReadBytes(f, 1, 2), "bc");
    // Asking for more than is left gives what there is, and a start past the end gives nothing;
    // neither is an error.
    EXPECT_EQ(ReadBytes(f, 4, 100), QByteArray("\0Z", 2));
    EXPECT_EQ(ReadBytes(f, 10, 4), QByteArray());
    EXPECT_EQ(ErrorOf([&] { ReadBytes(file("missing"), 0, 1); }), rterr::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { FileLen(file("missing")); }), rterr::FileNotFound);
    // A missing parent folder is told apart from a missing file by its error number.
    EXPECT_EQ(ErrorOf([&] { WriteBytes(file("no/such/folder"), 0, "x"); }), rterr::PathNotFound);
}

TEST_F(Files, CopyDeleteAndRename)
{
    const QString src = file("data.dll");
    writeRaw(src, QByteArray(100000, 'T'));
    SetAttr(src, vbReadOnly | vbArchive);
    const QString dst = file("data.cdb");
    writeRaw(dst, "old catalogue");

    FileCopy(src, dst);   // over an existing file, taking the source's attributes
    EXPECT_EQ(readRaw(dst), QByteArray(100000, 'T'));
    EXPECT_EQ(GetAttr(dst), vbReadOnly | vbArchive);

    EXPECT_EQ(ErrorOf([&] { FileCopy(file("missing"), file("x")); }), rterr::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { FileCopy(src, file("no/such/x")); }), rterr::PathNotFound);
    QDir().mkdir(file("folder"));
    EXPECT_EQ(ErrorOf([&] { FileCopy(src, file("folder")); }), rterr::PathFileAccessError);
    // A copy onto itself must not empty the file.
    SetAttr(src, vbArchive);
    EXPECT_NE(ErrorOf([&] { FileCopy(src, src); }), 0);
    EXPECT_EQ(FileLen(src), 100000);

    const QString a = file("data.compacted");
    writeRaw(a, "new");
    // Renaming does not overwrite. The target has to be deleted first, as the steps below do, and
    // a refused rename leaves both files as they were.
    EXPECT_EQ(ErrorOf([&] { Name(a, src); }), rterr::FileAlreadyExists);
    EXPECT_EQ(readRaw(a), "new");
    EXPECT_EQ(FileLen(src), 100000);
    Kill(src);
    EXPECT_FALSE(FileExists(src));
    Name(a, src);
    EXPECT_EQ(readRaw(src), "new");
    EXPECT_FALSE(FileExists(a));
    EXPECT_EQ(ErrorOf([&] { Name(a, file("b")); }), rterr::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { Kill(a); }), rterr::FileNotFound);
    EXPECT_EQ(ErrorOf([&] { Kill(file("folder")); }), rterr::PathFileAccessError);
}

TEST_F(Files, TextLinesEndAtCrOrCrLf)
{
    // A line end closes a line and does not open another: "a\r\nb\r\n" is two lines, and "\r\n"
    // alone is one empty line.
    const struct {
        QByteArray bytes;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb\r\n", {"a\nb"}},              // a lone LF stays inside the line
        {"\r\n", {""}},
        {"tab\tfield\r\n", {"tab\tfield"}},
        {"\x80 caf\xe9\r\n", {QString::fromUtf8("€ café")}},
    };
    const QString f = file("in.txt");
    for (const auto& c : cases) {
        writeRaw(f, c.bytes);
        EXPECT_EQ(ReadTextLines(f), c.lines) << c.bytes.toStdString();
    }
    writeRaw(f, "[a]\nk=1\r\n\n");
    // With the flag set a lone LF ends a line too, so the last LF closes an empty third line.
    EXPECT_EQ(ReadTextLines(f, true), (QStringList{"[a]", "k=1", ""}));
    EXPECT_EQ(ErrorOf([&] { ReadTextLines(file("missing")); }), rterr::FileNotFound);
}

TEST_F(Files, TextFilesAreWrittenInTheCodePageWithCrLf)
{
    const QString f = file("out.txt");
    WriteTextLines(f, {QString::fromUtf8("Café"), "", QString::fromUtf8("€ 5 – 日本")});
    // The dash becomes the single byte 96, and the two characters with no place in the code page
    // become one question mark each.
    EXPECT_EQ(readRaw(f), QByteArray("Caf\xe9\r\n\r\n\x80 5 \x96 ??\r\n"));
    WriteTextLines(f, {"more"}, true);
    EXPECT_TRUE(readRaw(f).endsWith("??\r\nmore\r\n"));
    // Unlike WriteTextLines, this adds no line end of its own.
    WriteTextFile(f, "replaced");
    EXPECT_EQ(readRaw(f), "replaced");

    settings::SetValue("CodePage", "UTF-8");
    WriteTextLines(f, {QString::fromUtf8("é")});
    EXPECT_EQ(readRaw(f), "\xc3\xa9\r\n");
    EXPECT_EQ(ReadTextLines(f), QStringList{QString::fromUtf8("é")});
    settings::Reset("CodePage");
    // The code page is looked up at each call: the same bytes C3 A9 that were one letter under
    // UTF-8 now read as two.
    EXPECT_EQ(ReadTextLines(f), QStringList{QString::fromUtf8("Ã©")});
}
