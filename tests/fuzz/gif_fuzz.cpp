// The GIF reader on any bytes, and the file of every frame it found: each
// frame lies inside the data and its file ends as every frame file does.

#include "fuzz_support.h"

#include "kit/animated_gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool changeTransparent = data[0] & 1;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    GifData gif;
    const bool ok = ReadGifData(gif, bytes, changeTransparent);
    if (!bytes.startsWith("GIF8"))
        fuzz::Check(!ok, "data without the GIF signature is refused");
    if (!ok)
        return 0;
    fuzz::Check(gif.length() == bytes.size(), "the reader keeps every byte");
    for (int f = 0; f < int(gif.frames.size()); ++f) {
        const GifFrame& frame = gif.frames[size_t(f)];
        fuzz::Check(frame.end <= gif.length(), "a frame ends inside the data");
        const QByteArray file = GifFrameFile(gif, f);
        fuzz::Check(file.endsWith(QByteArray("\x00\x21\xF9\x3B", 4)), "a frame file ends with its trailer");
    }
    return 0;
}
