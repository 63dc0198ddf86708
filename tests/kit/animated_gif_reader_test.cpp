/*
 * Checks that the bytes of a GIF are split into frames with the right timing, position and
 * colours, and that each frame can be written out as a GIF file of its own. ReadGifData fills a
 * GifData with a copy of the bytes and a list of frames that point into it by positions counted
 * from 1. GifFrameFile then builds one frame's file from those bytes, so a read has to come first.
 * Inputs are small built animations, the program's own resource and deliberately cut data, and
 * some results also go through the picture loader to prove they can be drawn.
 */
#include "kit/animated_gif_reader.h"

#include <gtest/gtest.h>

#include <QFile>

#include "animated_gif_test_builder.h"
#include "platform/forms/picture.h"
#include "support/temp_folder.h"

namespace {

using gif_test::Frame;
using gif_test::Plain;

// Colours are written 0xRRGGBB; the last argument of Plain picks the entry that fills the frame,
// so 3 gives blue here.
const std::vector<uint32_t> kFour = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};

QByteArray Tail()
{
    // The length is passed because the first byte is zero, and a plain C string would end there.
    // The bytes are the terminator of the image data, the start of an empty extension and the
    // trailer.
    return QByteArray("\x00\x21\xF9\x3B", 4);
}

// A frame file through the program's picture loader.
QImage LoadThroughLoader(const QByteArray& file)
{
    // The folder has to outlive the LoadPicture call, and the file is closed first so that its
    // bytes are on disk when the loader opens it.
    TempFolder folder;
    const QString path = folder.file("frame.gif");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();
    return LoadPicture(path).image();
}

QRgb Rgb(uint32_t rrggbb)
{
    return qRgb(int(rrggbb >> 16) & 0xFF, int(rrggbb >> 8) & 0xFF, int(rrggbb) & 0xFF);
}

TEST(GifReader, TheProgramsAnimation)
{
    const QByteArray bytes = LoadResData(100, "CUSTOM");
    GifData gif;
    ASSERT_TRUE(ReadGifData(gif, bytes, true));
    ASSERT_EQ(gif.frames.size(), 31u);
    EXPECT_EQ(gif.width, 272);
    EXPECT_EQ(gif.height, 60);
    EXPECT_TRUE(gif.globalTable);
    EXPECT_EQ(gif.globalSize, 3);
    // Positions count from 1: 13 bytes of header and screen descriptor, then 16 colours of 3 bytes
    // (size field 3 means 2^(3+1) entries), so the first frame's data starts at byte 62.
    EXPECT_EQ(gif.firstFrameStart, 14 + 48);
    for (const GifFrame& fr : gif.frames) {
        EXPECT_EQ(fr.delay, 7);
        EXPECT_EQ(fr.disposal, 2);
        EXPECT_TRUE(fr.transparent);
        EXPECT_EQ(fr.transparentIndex, 13);
        EXPECT_FALSE(fr.localTable);
        EXPECT_EQ(QRect(fr.left, fr.top, fr.width, fr.height), QRect(0, 0, 272, 60));
        EXPECT_EQ(gif.at(fr.end), 0);  // the terminator of the image data
    }
    // the magenta entry is unique: nothing was replaced
    EXPECT_EQ(gif.bytes, bytes);

    // The first and the last frame, so both ends of the list are covered.
    for (int f : {0, 30}) {
        const QByteArray file = GifFrameFile(gif, f);
        EXPECT_TRUE(file.startsWith(bytes.left(gif.firstFrameStart - 1)));
        EXPECT_TRUE(file.endsWith(Tail()));
        EXPECT_EQ(LoadThroughLoader(file).size(), QSize(272, 60));
    }
}

TEST(GifReader, FrameWithoutGraphicControlHasNoDelayDisposalOrTransparency)
{
    Frame first = Plain(0, 0, 4, 4, 1);
    first.delay = 9;
    first.disposal = 2;
    first.transparent = true;
    Frame second = Plain(0, 0, 4, 4, 2);
    // The first frame has non-default values for all three settings, so a reader that carried them
    // over to a frame without its own control block would fail below.
    second.control = false;
    GifData gif;
    ASSERT_TRUE(ReadGifData(gif, gif_test::Build(4, 4, kFour, {first, second}), true));
    ASSERT_EQ(gif.frames.size(), 2u);
    EXPECT_EQ(gif.frames[0].delay, 9);
    EXPECT_EQ(gif.frames[0].disposal, 2);
    EXPECT_EQ(gif.frames[1].delay, 0);
    EXPECT_EQ(gif.frames[1].disposal, 0);
    EXPECT_FALSE(gif.frames[1].transparent);
    // the second frame starts right after the first one's terminator
    EXPECT_EQ(gif.frames[1].start, gif.frames[0].end + 1);
}

TEST(GifReader, LocalTableBecomesTheFrameFilesGlobalTable)
{
    Frame f = Plain(1, 1, 2, 2, 3);
    f.local = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    f.interlaced = true;
    GifData gif;
    ASSERT_TRUE(ReadGifData(gif, gif_test::Build(4, 4, kFour, {Plain(0, 0, 4, 4, 0), f}), true));
    ASSERT_EQ(gif.frames.size(), 2u);
    const GifFrame& fr = gif.frames[1];
    ASSERT_TRUE(fr.localTable);
    // The size field 1 stands for 2^(1+1) = 4 colours, and byte 9 of the palette is the red of
    // entry 3.
    EXPECT_EQ(fr.localSize, 1);
    EXPECT_EQ(fr.colours[9], 0xAA);

    const QByteArray file = GifFrameFile(gif, 1);
    // Byte 10 holds the screen flags: 0x80 says that a global table follows, and the low three
    // bits repeat the size field 1. The table itself starts at byte 13.
    EXPECT_EQ(uint8_t(file[10]), 0x81);            // global table of the local table's size
    EXPECT_EQ(file.mid(13, 12), QByteArray::fromHex("112233445566778899AABBCC"));
    // the descriptor lost its local-table bits and kept the interlace bit
    const qsizetype descriptor = file.indexOf(char(0x2C), 13 + 12);
    ASSERT_GT(descriptor, 0);
    // The flags come after the 0x2C mark and four 16-bit numbers, hence offset 9. With 0x80 still
    // set, a decoder would take image data for a local table.
    EXPECT_EQ(uint8_t(file[descriptor + 9]), 0x40);
    // localPos is where the local table starts, so the byte before it is the descriptor's flags.
    EXPECT_EQ(uint8_t(gif.at(fr.localPos - 1)), 0x40);  // changed in the bytes as well
    EXPECT_TRUE(file.endsWith(Tail()));
    // and the loader draws it with the local colours
    const QImage image = LoadThroughLoader(file);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.pixel(1, 1), Rgb(0xAABBCC));
}

TEST(GifReader, DuplicateTransparentColourGetsANewColourInTableAndBytes)
{
    // entry 3 (transparent) has the colour of entry 1
    const std::vector<uint32_t> palette = {0x000000, 0x102030, 0xFFFFFF, 0x102030};
    Frame f = Plain(0, 0, 2, 2, 3);
    f.transparent = true;
    f.transparentIndex = 3;
    // The second frame is not transparent and has no table of its own, which shows that the new
    // colour stays in the shared table.
    const QByteArray bytes = gif_test::Build(2, 2, palette, {f, Plain(0, 0, 2, 2, 1)});
    GifData gif;
    ASSERT_TRUE(ReadGifData(gif, bytes, true));
    ASSERT_EQ(gif.frames.size(), 2u);
    // largest value 0xFFFFFF (white), second 0x302010 (entry 1 as R + G*256 + B*65536);
    // half of it is 0x181008, so red 0x08, green 0x10, blue 0x18
    const QByteArray expected = QByteArray::fromHex("081018");
    auto entry = [](const GifPalette& p, int i) {
        return QByteArray(reinterpret_cast<const char*>(&p[size_t(3 * i)]), 3);
    };
    EXPECT_EQ(entry(gif.frames[0].colours, 3), expected);
    // Entry 3 lies 3 * 3 = 9 bytes into the table, which follows the 13 bytes of header and screen
    // descriptor.
    EXPECT_EQ(gif.bytes.mid(13 + 9, 3), expected);           // the global table in the bytes
    EXPECT_EQ(entry(gif.frames[1].colours, 3), expected);    // a later frame inherits it
    EXPECT_EQ(GifFrameFile(gif, 0).mid(13 + 9, 3), expected);

    // without the option nothing changes
    ASSERT_TRUE(ReadGifData(gif, bytes, false));
    EXPECT_EQ(gif.bytes, bytes);
}

// The new colour is half of the second largest colour value, rounded to the even neighbour. For
// {10, 40, 10, 20} the largest is 40 and the second 20, which gives 10. A colour that occurs once
// is left alone.
TEST(GifReader, ReplacementColourCases)
{
    struct Case {
        const char* what;
        std::vector<uint32_t> values;   // colour values R + G*256 + B*65536
        int index;
        bool replaced;
        uint32_t replacement;
    } cases[] = {
        {"unique", {1, 2, 3, 4}, 2, false, 0},
        {"duplicate, even half", {10, 40, 10, 20}, 2, true, 10},
        {"halves go to even (3 / 2 = 1.5 -> 2)", {9, 3, 1, 1}, 3, true, 2},
        {"halves go to even (5 / 2 = 2.5 -> 2)", {9, 5, 1, 1}, 2, true, 2},
        {"equal largest counts as second", {9, 9, 4, 4}, 3, true, 4},  // 9/2 = 4.5 -> 4
        {"index outside the palette", {7, 7, 7, 7}, 6, false, 0},
    };
    for (const Case& c : cases) {
        GifPalette palette{};
        for (size_t i = 0; i < c.values.size(); ++i) {
            // The lowest byte is red, as in the table of the file.
            palette[3 * i] = uint8_t(c.values[i] & 0xFF);
            palette[3 * i + 1] = uint8_t((c.values[i] >> 8) & 0xFF);
            palette[3 * i + 2] = uint8_t((c.values[i] >> 16) & 0xFF);
        }
        uint32_t value = 0;
        // The number of entries is passed separately from the palette, so index 6 of four entries
        // is out of range and must be refused.
        EXPECT_EQ(ReplaceTransparentColour(palette, int(c.values.size()), c.index, value), c.replaced) << c.what;
        // The value is compared just for replaced cases; for the others the return value is the
        // whole result.
        if (c.replaced) {
            EXPECT_EQ(value, c.replacement) << c.what;
        }
    }
}

TEST(GifReader, TrailerWithinTheLastFiveBytesEndsTheReading)
{
    QByteArray bytes = gif_test::Build(2, 2, kFour, {Plain(0, 0, 2, 2, 1)});
    bytes.chop(1);                                      // the trailer
    bytes += QByteArray("\x21\xFE\x01x\x00", 5);        // a comment after the frame
    // The trailer is the fifth byte from the end. The bytes after it are image descriptor marks,
    // so reading on past the trailer would look for another frame.
    bytes += QByteArray(";\x2C\x2C\x2C\x2C", 5);        // trailer, then four stray bytes
    GifData gif;
    ASSERT_TRUE(ReadGifData(gif, bytes, true));
    EXPECT_EQ(gif.frames.size(), 1u);
}

// Damaged data never reads past its end; the frames read completely stay.
TEST(GifReader, DamagedDataKeepsTheCompleteFrames)
{
    const QByteArray good = gif_test::Build(4, 4, kFour, {Plain(0, 0, 4, 4, 1), Plain(0, 0, 4, 4, 2)});
    GifData whole;
    ASSERT_TRUE(ReadGifData(whole, good, true));
    ASSERT_EQ(whole.frames.size(), 2u);
    const int secondEnd = whole.frames[1].end;

    QByteArray hugeBlock = good;
    // Since end counts from 1, index end - 2 is the last byte before the terminator. The cut below
    // makes it the final byte of the data.
    hugeBlock[whole.frames[1].end - 2] = char(0xFF);   // a sub-block that runs past the end
    hugeBlock.truncate(whole.frames[1].end - 1);

    // Keeps everything before the second frame, so the first one is still complete.
    QByteArray endlessExtension = good.left(whole.frames[1].start - 1);
    endlessExtension += QByteArray("\x21\xFE\x40", 3);  // a comment promising 64 bytes

    struct Case {
        const char* what;
        QByteArray bytes;
        size_t frames;
    } cases[] = {
        {"cut inside the second frame's data", good.left(secondEnd - 3), 1},
        {"cut before the second frame's terminator", good.left(secondEnd - 1), 1},
        {"no trailer", good.left(good.size() - 1), 2},
        {"a sub-block size beyond the end", hugeBlock, 1},
        {"an extension beyond the end", endlessExtension, 1},
        {"only the signature", QByteArray("GIF89a"), 0},
        {"header and global table only", gif_test::Header(4, 4, kFour), 0},
        {"a descriptor cut after its first byte", gif_test::Header(4, 4, kFour) + "\x2C", 0},
    };
    for (const Case& c : cases) {
        GifData gif;
        // Damage after the signature is no reason to refuse: the read succeeds even when it finds
        // no complete frame.
        EXPECT_TRUE(ReadGifData(gif, c.bytes, true)) << c.what;
        EXPECT_EQ(gif.frames.size(), c.frames) << c.what;
        for (size_t f = 0; f < gif.frames.size(); ++f)
            EXPECT_TRUE(GifFrameFile(gif, int(f)).endsWith(Tail())) << c.what;
    }
}

TEST(GifReader, DataThatIsNoGifIsRefused)
{
    // Empty data, a signature cut short, another format, and the right letters in the wrong case.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("GIF"), QByteArray("\x89PNG\r\n\x1a\n"), QByteArray("gif89a")}) {
        GifData gif;
        EXPECT_FALSE(ReadGifData(gif, bytes, true)) << bytes.toHex().constData();
        EXPECT_TRUE(gif.frames.empty());
    }
}

} // namespace
