#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

// Small GIF89a files made to measure for the player's tests. The image data
// is real LZW (a clear code often enough that the code width never grows),
// so the picture loader decodes it.
namespace gif_test {

struct Frame {
    int left = 0;
    int top = 0;
    int width = 1;
    int height = 1;
    std::vector<uint8_t> pixels;      // palette indexes, width x height
    bool control = true;              // a graphic control extension before it
    uint8_t disposal = 0;
    bool transparent = false;
    uint8_t transparentIndex = 0;
    uint16_t delay = 0;
    std::vector<uint32_t> local;      // a local table (0xRRGGBB entries) when not empty
    bool interlaced = false;
};

inline int SizeField(size_t entries)
{
    int size = 0;
    while ((size_t(2) << size) < entries)
        ++size;
    return size;
}

inline void AppendWord(QByteArray& out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void AppendTable(QByteArray& out, const std::vector<uint32_t>& table)
{
    const size_t entries = size_t(2) << SizeField(table.size());
    for (size_t i = 0; i < entries; ++i) {
        const uint32_t c = i < table.size() ? table[i] : 0;
        out += char((c >> 16) & 0xFF);
        out += char((c >> 8) & 0xFF);
        out += char(c & 0xFF);
    }
}

// LZW data of the pixels with the minimum code size, as data sub-blocks and
// their terminator.
inline QByteArray ImageData(const std::vector<uint8_t>& pixels, int minCode)
{
    const int clear = 1 << minCode;
    const int width = minCode + 1;
    QByteArray packed;
    uint32_t bits = 0;
    int count = 0;
    auto put = [&](int code) {
        bits |= uint32_t(code) << count;
        count += width;
        while (count >= 8) {
            packed += char(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    };
    int sinceClear = 0;
    put(clear);
    for (uint8_t p : pixels) {
        if (sinceClear == clear - 2) {
            put(clear);
            sinceClear = 0;
        }
        put(p);
        ++sinceClear;
    }
    put(clear + 1);
    if (count > 0)
        packed += char(bits & 0xFF);
    QByteArray out;
    out += char(minCode);
    for (qsizetype i = 0; i < packed.size(); i += 255) {
        const QByteArray block = packed.mid(i, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    return out;
}

inline QByteArray GraphicControl(const Frame& f)
{
    QByteArray out("\x21\xF9\x04", 3);
    out += char((f.disposal & 7) << 2 | (f.transparent ? 1 : 0));
    AppendWord(out, f.delay);
    out += char(f.transparentIndex);
    out += char(0);
    return out;
}

inline QByteArray FrameBlocks(const Frame& f, size_t globalEntries)
{
    QByteArray out;
    if (f.control)
        out += GraphicControl(f);
    out += char(0x2C);
    AppendWord(out, f.left);
    AppendWord(out, f.top);
    AppendWord(out, f.width);
    AppendWord(out, f.height);
    uint8_t packed = f.interlaced ? 0x40 : 0;
    size_t entries = globalEntries;
    if (!f.local.empty()) {
        packed |= 0x80 | SizeField(f.local.size());
        entries = f.local.size();
    }
    out += char(packed);
    if (!f.local.empty())
        AppendTable(out, f.local);
    out += ImageData(f.pixels, std::max(2, SizeField(entries) + 1));
    return out;
}

inline QByteArray Loop()
{
    return QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
}

inline QByteArray Header(int width, int height, const std::vector<uint32_t>& global)
{
    QByteArray out("GIF89a");
    AppendWord(out, width);
    AppendWord(out, height);
    out += char(global.empty() ? 0 : 0x80 | 0x70 | SizeField(global.size()));
    out += char(0);
    out += char(0);
    if (!global.empty())
        AppendTable(out, global);
    return out;
}

// A whole file: header, global table, a looping extension, the frames and
// the trailer.
inline QByteArray Build(int width, int height, const std::vector<uint32_t>& global,
                        const std::vector<Frame>& frames)
{
    QByteArray out = Header(width, height, global) + Loop();
    for (const Frame& f : frames)
        out += FrameBlocks(f, global.size());
    out += char(0x3B);
    return out;
}

// A frame of one colour.
inline Frame Plain(int left, int top, int width, int height, uint8_t index)
{
    Frame f;
    f.left = left;
    f.top = top;
    f.width = width;
    f.height = height;
    f.pixels.assign(size_t(width * height), index);
    return f;
}

} // namespace gif_test
