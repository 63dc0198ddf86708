#include "kit/animated_gif.h"

#include "platform/forms/picture.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/win/gdi.h"
#include "platform/win/window_api.h"

namespace {

// The picture loader gives a frame file's image over the file's whole
// logical screen, with the transparent pixels see-through. The player
// composes frames from pictures of the frame's own rectangle that show the
// transparent colour itself, so the loaded picture is brought to that form.
StdPicture FramePicture(const StdPicture& loaded, const GifFrame& fr)
{
    QImage image = loaded.image().convertToFormat(QImage::Format_ARGB32);
    const QRect frame(fr.left, fr.top, fr.width, fr.height);
    if (image.size() != frame.size() && !frame.isEmpty() && image.rect().contains(frame))
        image = image.copy(frame);
    if (fr.transparent) {
        const uint8_t* key = &fr.colours[size_t(3 * fr.transparentIndex)];
        const QRgb keyColour = qRgb(key[0], key[1], key[2]);
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(line[x]) == 0)
                    line[x] = keyColour;
        }
    }
    return StdPicture(image.convertToFormat(QImage::Format_RGB32));
}

} // namespace

void AnimatedGifCtl::LoadGif(int16_t iIdResource, const QString& sTypeResource)
{
    LoadFromBytes([&] { return LoadResData(iIdResource, sTypeResource); });
}

void AnimatedGifCtl::LoadGifData(const QByteArray& bytes)
{
    LoadFromBytes([&] { return bytes; });
}

void AnimatedGifCtl::LoadFromBytes(const std::function<QByteArray()>& read)
{
    StopTimer();
    ClearControl();
    ClearFrames();
    m_bValidGif = true;
    SetCapture(hWnd());
    SetMousePointer(vbHourglass);
    m_AutoBackColor = true;
    // The pointer and the capture come back also when loading fails, so the
    // window is not left stuck behind an hourglass.
    try {
        ReadGifFrames(read);
    } catch (...) {
        SetMousePointer(vbDefault);
        ReleaseCapture();
        throw;
    }
    SetMousePointer(vbDefault);
    ReleaseCapture();
    SetUserDelay(0);
    PaintGif(0, false);
}

void AnimatedGifCtl::ReadGifFrames(const std::function<QByteArray()>& read)
{
    ClearFrames();
    if (!m_bValidGif)
        return;
    if (!ReadGifData(m_Gif, read(), m_ChangeTransparentColor)) {
        MsgBox(QStringLiteral("Sorry, not an Animated Gif file"), vbOKOnly,
               QStringLiteral("Not a Valid Animated Gif File!"));
        m_bValidGif = false;
        return;
    }
    if (m_Gif.frames.empty()) {
        // data cut off before its first frame was complete
        m_bValidGif = false;
        return;
    }
    m_NumberofFrames = int32_t(m_Gif.frames.size()) - 1;

    // Each frame is a GIF of its own, decoded from memory: no file in the
    // shared temporary folder that another user could reach.
    for (int32_t f = 0; f <= m_NumberofFrames; ++f) {
        const StdPicture loaded = LoadPictureData(GifFrameFile(m_Gif, f));
        m_FramePictures.push_back(FramePicture(loaded, m_Gif.frames[size_t(f)]));
    }
    SetupCanvas();
}

void AnimatedGifCtl::SetupCanvas()
{
    for (const GifFrame& fr : m_Gif.frames) {
        m_Gif.width = std::max(m_Gif.width, fr.width);
        m_Gif.height = std::max(m_Gif.height, fr.height);
    }
    m_BitmapWidth = (m_Gif.width + 31) & ~31;
    const HBITMAP bitmap = CreateCompatibleBitmap(m_hDC, m_BitmapWidth, m_Gif.height);
    const HGDIOBJ previous = SelectObject(m_MemDC, bitmap);
    if (previous)
        DeleteObject(previous);
    m_Canvas = bitmap;
    uint32_t back = BackColor();
    m_CanvasBackColor = NearestScreenColor(back);
    const HBRUSH brush = CreateSolidBrush(m_CanvasBackColor);
    FillRect(m_MemDC, RECT{0, 0, m_BitmapWidth, m_Gif.height}, brush);
    DeleteObject(brush);
}

void AnimatedGifCtl::ClearFrames()
{
    m_FramePictures.clear();
    m_Gif = GifData{};
    m_CurrentFrame = 0;
    m_NumberofFrames = 0;
}
