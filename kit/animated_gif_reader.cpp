/*
 * Walks the blocks of a GIF into per-frame tables and cuts single frames out again as complete GIF
 * files. ReadGifData has to run first: it records positions in gif.bytes and may recolour palette
 * entries there, and GifFrameFile copies ranges of those same bytes by the recorded positions.
 * Bytes may therefore be overwritten in place but not inserted or removed. Reads past either end
 * give 0, which lets the walk look ahead without testing each offset.
 */
#include "kit/animated_gif_reader.h"

#include <cmath>

namespace {

constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kDescriptor = 0x2C;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kApplication = 0xFF;
constexpr uint8_t kComment = 0xFE;
constexpr uint8_t kGraphicControl = 0xF9;
constexpr uint8_t kPlainText = 0x01;
constexpr int32_t kPaletteStart = 14;  // the global table follows the screen descriptor

int TableBytes(uint8_t size)
{
    // Size 0 gives 6 bytes and size 7 gives 768, exactly a GifPalette; the mask keeps larger
    // values from overrunning it.
    return 3 * (1 << ((size & 7) + 1));
}

uint32_t ColourAt(const GifPalette& palette, int i)
{
    // Red is the lowest byte: the entry 10, 20, 30 gives 10 + 5120 + 1966080 = 1971210. When
    // values are compared by size, blue therefore weighs most.
    return palette[3 * i] + palette[3 * i + 1] * 256u + palette[3 * i + 2] * 65536u;
}

int32_t Word(const GifData& gif, int64_t p)
{
    // Low byte first: 2C 01 reads as 300.
    return gif.at(p) | gif.at(p + 1) << 8;
}

void CopyTable(const GifData& gif, int64_t from, int count, GifPalette& into)
{
    for (int i = 0; i < count; ++i)
        into[i] = gif.at(from + i);
}

// The terminator that ends the data sub-blocks whose first size byte is at
// sizePos; -1 when the data ends first.
int64_t EndOfSubBlocks(const GifData& gif, int64_t sizePos)
{
    int64_t q = sizePos;
    while (q >= 1 && q <= gif.length()) {
        const uint8_t n = gif.at(q);
        if (n == 0)
            return q;
        // Steps over the size byte and its n data bytes: a block of 3 at position 100 leads to the
        // next size byte at 104.
        q += n + 1;
    }
    return -1;
}

void SetByte(GifData& gif, int64_t p, uint8_t value)
{
    if (p >= 1 && p <= gif.length())
        gif.bytes[qsizetype(p - 1)] = char(value);
}

// The transparent-colour replacement of frame fr (just read).
void MakeTransparentColourUnique(GifData& gif, GifFrame& fr)
{
    const bool local = fr.localTable;
    const GifPalette& palette = local ? fr.colours : gif.globalColours;
    const int entries = 1 << ((local ? fr.localSize : gif.globalSize) + 1);
    uint32_t value = 0;
    if (!ReplaceTransparentColour(palette, entries, fr.transparentIndex, value))
        return;
    const uint8_t rgb[3] = {uint8_t(value & 0xFF), uint8_t((value >> 8) & 0xFF), uint8_t((value >> 16) & 0xFF)};
    const int t = fr.transparentIndex;
    // Entry t of the global table lies at 14 + 3t, so entry 5 starts at position 29.
    const int64_t inBytes = (local ? fr.localPos : kPaletteStart) + 3 * t;
    for (int i = 0; i < 3; ++i) {
        // The new colour goes into the frame's palette, the file bytes and, for a global table,
        // gif.globalColours, from which later frames copy their palette.
        fr.colours[3 * t + i] = rgb[i];
        SetByte(gif, inBytes + i, rgb[i]);
        if (!local)
            gif.globalColours[3 * t + i] = rgb[i];
    }
}

} // namespace

bool ReplaceTransparentColour(const GifPalette& palette, int entries, int index, uint32_t& replacement)
{
    if (index < 0 || index >= entries || entries > 256)
        return false;  // an index outside the palette names no colour of it
    const uint32_t key = ColourAt(palette, index);
    bool duplicate = false;
    for (int i = 0; i < entries; ++i)
        if (i != index && ColourAt(palette, i) == key)
            duplicate = true;
    if (!duplicate)
        return false;
    uint32_t largest = 0;
    uint32_t second = 0;
    for (int i = 0; i < entries; ++i) {
        const uint32_t v = ColourAt(palette, i);
        // Equal values count twice: 10, 40, 40, 25 end with both largest and second at 40, and the
        // replacement is 20.
        if (v >= largest) {
            second = largest;
            largest = v;
        } else if (v > second) {
            second = v;
        }
    }
    replacement = uint32_t(std::lrint(second / 2.0));  // halves to even
    return true;
}

bool ReadGifData(GifData& gif, const QByteArray& bytes, bool changeTransparent)
{
    // Clears everything from an earlier load. The byte array is shared with the caller only until
    // the first write, so recolouring does not reach the caller's data.
    gif = GifData{};
    gif.bytes = bytes;
    if (!bytes.startsWith("GIF8"))
        return false;
    const int32_t L = gif.length();

    gif.width = Word(gif, 7);
    gif.height = Word(gif, 9);
    // For a packed byte of 0xF7 there is a global table, colour resolution 7, no sort flag and
    // size 7; the table takes 768 bytes and the first frame starts at 782.
    const uint8_t packed = gif.at(11);
    gif.backgroundIndex = gif.at(12);
    gif.aspect = gif.at(13);
    gif.globalTable = packed & 0x80;
    gif.colourResolution = (packed >> 4) & 7;
    gif.sortFlag = packed & 0x08;
    gif.globalSize = packed & 7;

    int64_t p = kPaletteStart;
    if (gif.globalTable) {
        CopyTable(gif, kPaletteStart, TableBytes(gif.globalSize), gif.globalColours);
        p += TableBytes(gif.globalSize);
    }
    gif.firstFrameStart = int32_t(p);
    // Extensions ahead of an image descriptor belong to that frame, so its range starts here and
    // not at the descriptor.
    int64_t frameStart = p;

    while (p <= L) {
        GifFrame fr;
        if (gif.globalTable)
            fr.colours = gif.globalColours;
        fr.start = int32_t(frameStart);

        // Extensions up to the next image descriptor.
        while (gif.at(p) != kDescriptor) {
            // Past the end at() returns 0, which is never a descriptor, so this test is what ends
            // the loop on truncated data.
            if (p > L)
                return true;  // the data ends before the frame does
            if (gif.at(p) == kExtension) {
                int64_t end = p;
                // Each case leaves end on the block's terminator. An application block has a size
                // byte and 11 bytes of identifier before its first sub-block, hence p + 14; a
                // graphic control block has a fixed length, hence p + 7. An unknown label leaves
                // end at p, and the walk goes on byte by byte.
                switch (gif.at(p + 1)) {
                case kApplication: end = EndOfSubBlocks(gif, p + 14); break;
                case kComment: end = EndOfSubBlocks(gif, p + 2); break;
                case kPlainText: end = EndOfSubBlocks(gif, p + 3 + gif.at(p + 2)); break;
                case kGraphicControl:
                    fr.packed = gif.at(p + 3);
                    fr.delay = uint16_t(Word(gif, p + 4));
                    fr.transparentIndex = gif.at(p + 6);
                    // A packed byte of 0x09 gives disposal 2 and transparent true.
                    fr.disposal = (fr.packed & 0x1C) / 4;
                    fr.userInput = fr.packed & 0x02;
                    fr.transparent = fr.packed & 0x01;
                    end = p + 7;
                    break;
                default: break;
                }
                if (end < 0)
                    return true;
                p = end;
            }
            // A trailer byte counts only within the last five positions; an earlier one is stepped
            // over.
            if (gif.at(p) == kTrailer && p >= L - 4)
                return true;
            ++p;
        }

        // The image descriptor, its local table and its image data.
        fr.left = Word(gif, p + 1);
        fr.top = Word(gif, p + 3);
        fr.width = Word(gif, p + 5);
        fr.height = Word(gif, p + 7);
        // Overwrites the graphic-control byte, whose bits have already been taken into their own
        // fields.
        fr.packed = gif.at(p + 9);
        fr.localTable = fr.packed & 0x80;
        fr.interlaced = fr.packed & 0x40;
        fr.sortFlag = fr.packed & 0x20;
        fr.localSize = fr.packed & 7;
        if (fr.localTable) {
            CopyTable(gif, p + 10, TableBytes(fr.localSize), fr.colours);
            fr.localPos = int32_t(p + 10);
            // Moves p by the table's length, so that the offsets 10 and 11 below hold with or
            // without a local table.
            p += TableBytes(fr.localSize);
        }
        fr.lzwCodeSize = gif.at(p + 10);
        const int64_t end = EndOfSubBlocks(gif, p + 11);
        if (end < 0)
            return true;
        p = end;
        fr.end = int32_t(p);

        // Has to follow the reading of the local table and come before push_back, which stores a
        // copy of fr.
        if (changeTransparent && fr.transparent)
            MakeTransparentColourUnique(gif, fr);
        gif.frames.push_back(fr);

        ++p;
        frameStart = p;
        if (gif.at(p) == kTrailer && p < L)
            break;
    }
    return true;
}

QByteArray GifFrameFile(GifData& gif, int f)
{
    GifFrame& fr = gif.frames.at(size_t(f));
    auto range = [&gif](int64_t from, int64_t to) {  // positions from .. to - 1
        QByteArray part;
        for (int64_t p = from; p < to && p <= gif.length(); ++p)
            part += char(gif.at(p));
        return part;
    };
    QByteArray out;
    if (fr.localTable) {
        QByteArray header = range(1, 14);
        header.resize(13, '\0');
        // Index 10 is position 11, the screen's packed byte. It now announces a global table of
        // the local one's size: a localSize of 2 gives 0x82 and 24 bytes of colours.
        header[10] = char(0x80 | fr.localSize);
        out += header;
        out += QByteArray(reinterpret_cast<const char*>(fr.colours.data()), TableBytes(fr.localSize));
        // the descriptor just before the local table keeps its other bits
        SetByte(gif, fr.localPos - 1, gif.at(fr.localPos - 1) & 0x78);
        // Copies the descriptor byte just changed, so the change has to come first. The next range
        // skips the local table, which already stands in the header.
        out += range(fr.start, fr.localPos);
        out += range(fr.localPos + TableBytes(fr.localSize), fr.end);
    } else {
        out += range(1, gif.firstFrameStart);
        out += range(fr.start, fr.end);
    }
    // The ranges stop before fr.end, so the leading 00 here supplies the terminator of the image
    // data. The explicit length is needed because the text begins with a zero byte.
    out += QByteArray("\x00\x21\xF9\x3B", 4);
    return out;
}
