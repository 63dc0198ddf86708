#pragma once

#include <QByteArray>

#include <array>
#include <cstdint>
#include <vector>

// The loading side of the animated-GIF player: the blocks of an animated GIF
// walked into per-frame tables, and each frame written out as a GIF file of
// its own for the picture loader. Nothing here decodes image data.

using GifPalette = std::array<uint8_t, 768>;

struct GifFrame {
    uint8_t packed = 0;          // the graphic-control byte, then the descriptor's
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool sortFlag = false;
    bool localTable = false;
    bool interlaced = false;
    uint8_t localSize = 0;       // the table holds 3 x 2^(size+1) bytes
    int32_t localPos = 0;        // where the local table lies in the bytes (from 1)
    uint8_t lzwCodeSize = 0;
    uint16_t delay = 0;          // hundredths of a second
    uint8_t transparentIndex = 0;
    uint8_t disposal = 0;
    bool userInput = false;
    bool transparent = false;
    GifPalette colours{};        // the palette the frame is drawn with
    int32_t start = 0;           // first byte after the previous frame
    int32_t end = 0;             // the terminator of the frame's image data
};

struct GifData {
    QByteArray bytes;            // the whole file; positions count from 1
    int32_t width = 0;           // the logical screen, then the canvas
    int32_t height = 0;
    uint8_t backgroundIndex = 0;
    uint8_t aspect = 0;
    uint8_t colourResolution = 0;
    bool globalTable = false;
    bool sortFlag = false;
    uint8_t globalSize = 0;
    GifPalette globalColours{};
    int32_t firstFrameStart = 0;
    std::vector<GifFrame> frames;

    int32_t length() const { return int32_t(bytes.size()); }
    // The byte at a position counted from 1; 0 outside the data.
    uint8_t at(int64_t p) const { return p >= 1 && p <= bytes.size() ? uint8_t(bytes[qsizetype(p - 1)]) : 0; }
};

// Walks the blocks of bytes into gif. False when the data does not begin
// with "GIF8". Data that ends early keeps the frames read completely so far.
// With changeTransparent, a frame whose transparent colour also occurs at
// another entry of its palette gets a new colour at its transparent index, in
// its colour table and in the bytes.
bool ReadGifData(GifData& gif, const QByteArray& bytes, bool changeTransparent);

// The bytes of frame f's own GIF file. A frame with a local table gets that
// table as the file's global table, its descriptor's local-table bits cleared
// in gif.bytes as well. Every file ends with 00 21 F9 3B.
QByteArray GifFrameFile(GifData& gif, int f);

// The replacement colour for a palette whose transparent entry is not unique:
// half of the second largest colour value, to the nearest whole number with
// halves to even. False when the entry is unique (or outside the palette).
bool ReplaceTransparentColour(const GifPalette& palette, int entries, int index, uint32_t& replacement);
