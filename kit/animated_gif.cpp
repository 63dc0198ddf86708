/*
 * Stores the control's properties, advances the animation on a timer and composes each frame on an
 * off-screen canvas that is then copied to m_hDC. A tick runs from Timer1_Timer through PaintGif
 * to RenderGif, which copies the frame itself or hands it to TransparentBlit. The frame tables,
 * frame pictures and canvas bitmap are shared with the loading code, which has to fill them first;
 * until then PaintGif and StartTimer answer with a message box. The canvas keeps its pixels
 * between frames, so what a frame looks like depends on the frames drawn before it.
 */
#include "kit/animated_gif.h"

#include <QVariant>

#include <algorithm>

#include "platform/runtime/dialogs.h"
#include "platform/win/gdi.h"
#include "platform/win/window_api.h"

namespace {

constexpr uint32_t kButtonFace = 0x8000000F;
constexpr int kFirstTick = 250;
constexpr int32_t kMinUserDelay = 1;
constexpr int32_t kMaxUserDelay = 1000;

// The bag holds a signed int, so an OLE colour with its top bit set goes in negative: 0x8000000F
// is stored as -2147483633. UserControl_ReadProperties casts it back to uint32_t, which restores
// the same bits.
QVariant Colour(uint32_t c)
{
    return QVariant(int(int32_t(c)));
}

QVariant PictureValue(const StdPicture& p)
{
    return QVariant::fromValue(p.image());
}

} // namespace

AnimatedGifCtl::AnimatedGifCtl(Container& container, const QString& name, int index)
    : UserControl(container, name, index)
{
    Timer1.Tick = [this] { Timer1_Timer(); };
    // UserControl_Initialize
    m_ChangeTransparentColor = true;
    Timer1.SetEnabled(false);
    // One memory context serves the control for its whole life; loading an animation only
    // exchanges the bitmap selected into it.
    if (!m_MemDC)
        m_MemDC = CreateCompatibleDC(hDC());
    m_hDC = hDC();
}

AnimatedGifCtl::~AnimatedGifCtl()
{
    // Stopped first, so that no tick draws with the pictures and handles released below.
    Timer1.SetEnabled(false);
    m_FramePictures.clear();
    // the context lets go of the canvas, which can then be deleted
    if (m_MemDC)
        DeleteDC(m_MemDC);
    m_MemDC = 0;
    if (m_Canvas)
        DeleteObject(m_Canvas);
    m_Canvas = 0;
}

// ---- Properties ----

void AnimatedGifCtl::SetUserDelay(int32_t lngDelay)
{
    // 0 becomes 1 and 5000 becomes 1000. The lower limit keeps the tick interval above zero for a
    // frame whose own delay is 0.
    m_UserDelay = std::clamp(lngDelay, kMinUserDelay, kMaxUserDelay);
}

void AnimatedGifCtl::SetHdc(HDC New_hDC)
{
    m_hDC = New_hDC;
    PropertyChanged(QStringLiteral("hDC"));
}

void AnimatedGifCtl::SetBackColor(uint32_t New_BackColor)
{
    UserControl::SetBackColor(New_BackColor);
    PropertyChanged(QStringLiteral("BackColor"));
}

void AnimatedGifCtl::SetPicture(const StdPicture& New_Picture)
{
    m_Picture = New_Picture;
    PropertyChanged(QStringLiteral("Picture"));
}

void AnimatedGifCtl::SetMaskColor(uint32_t New_MaskColor)
{
    m_MaskColor = New_MaskColor;
    PropertyChanged(QStringLiteral("MaskColor"));
}

void AnimatedGifCtl::SetMaskPicture(const StdPicture& New_MaskPicture)
{
    m_MaskPicture = New_MaskPicture;
    PropertyChanged(QStringLiteral("MaskPicture"));
}

void AnimatedGifCtl::SetBorderStyle(int16_t New_BorderStyle)
{
    m_BorderStyle = New_BorderStyle;
    PropertyChanged(QStringLiteral("BorderStyle"));
}

void AnimatedGifCtl::SetbValidGif(bool New_bValidGif)
{
    m_bValidGif = New_bValidGif;
    PropertyChanged(QStringLiteral("bValidGif"));
}

void AnimatedGifCtl::UserControl_InitProperties()
{
    m_bValidGif = false;
}

void AnimatedGifCtl::UserControl_ReadProperties(PropertyBag& bag)
{
    // The base setter and the fields are used directly, because the public setters would report
    // each restored value as a change.
    UserControl::SetBackColor(uint32_t(bag.ReadProperty("BackColor", Colour(kButtonFace)).toInt()));
    m_Picture = StdPicture(bag.ReadProperty("Picture", PictureValue(StdPicture())).value<QImage>());
    m_MaskColor = uint32_t(bag.ReadProperty("MaskColor", Colour(kButtonFace)).toInt());
    m_MaskPicture = StdPicture(bag.ReadProperty("MaskPicture", PictureValue(StdPicture())).value<QImage>());
    m_BorderStyle = int16_t(bag.ReadProperty("BorderStyle", 0).toInt());
    m_bValidGif = bag.ReadProperty("bValidGif", false).toBool();
}

void AnimatedGifCtl::UserControl_WriteProperties(PropertyBag& bag)
{
    // The last argument of each call is the same default that UserControl_ReadProperties passes.
    // Change the two together, or a property left at its default may read back differently.
    bag.WriteProperty("BackColor", Colour(BackColor()), Colour(kButtonFace));
    bag.WriteProperty("Picture", PictureValue(m_Picture), PictureValue(StdPicture()));
    bag.WriteProperty("MaskColor", Colour(m_MaskColor), Colour(kButtonFace));
    bag.WriteProperty("MaskPicture", PictureValue(m_MaskPicture), PictureValue(StdPicture()));
    bag.WriteProperty("BorderStyle", int(m_BorderStyle), 0);
    bag.WriteProperty("bValidGif", m_bValidGif, false);
}

void AnimatedGifCtl::UserControl_Resize()
{
    if (Resize)
        Resize();
}

// ---- Timing ----

void AnimatedGifCtl::StartTimer()
{
    if (m_bValidGif) {
        // Playback goes on from m_CurrentFrame, which is not reset here. The interval set next
        // holds for one tick only, as Timer1_Timer then sets a new one for each frame.
        Timer1.SetEnabled(true);
        Timer1.SetInterval(kFirstTick);
    } else {
        MsgBox(QStringLiteral("Sorry, you must first load an Animated Gif file"), vbOKOnly);
    }
}

void AnimatedGifCtl::StopTimer()
{
    Timer1.SetEnabled(false);
}

void AnimatedGifCtl::PaintGif(int32_t curframe, bool bContinueAnimation)
{
    if (m_bValidGif) {
        // Decides the timer's state before drawing: false also stops a running animation.
        // m_CurrentFrame is left alone, so painting some other frame does not move the playback
        // position.
        Timer1.SetEnabled(bContinueAnimation);
        RenderGif(curframe);
    } else {
        MsgBox(QStringLiteral("Sorry, you must first load a valid Animated Gif file."), vbOKOnly);
    }
}

void AnimatedGifCtl::Timer1_Timer()
{
    const int32_t f = m_CurrentFrame;
    PaintGif(f, true);
    // A frame the tables do not hold (a caller set CurrentFrame) waits UserDelay only.
    const bool known = f >= 0 && size_t(f) < m_Gif.frames.size();
    const int32_t delay = known ? m_Gif.frames[size_t(f)].delay : 0;
    // The frame's delay is in hundredths of a second and the interval in milliseconds: a delay of
    // 10 with a UserDelay of 1 waits 101 ms.
    Timer1.SetInterval(delay * 10 + m_UserDelay);
    m_CurrentFrame = f + 1;
    // m_NumberofFrames is the highest index, not the count. With three frames it is 2, so after
    // frame 2 the value 3 exceeds it and playback returns to 0.
    if (m_CurrentFrame > m_NumberofFrames)
        m_CurrentFrame = 0;
}

// ---- Drawing ----

COLORREF AnimatedGifCtl::NearestScreenColor(uint32_t& color)
{
    // The top bit marks a system colour and the low bits are its index: 0x8000000F asks
    // GetSysColor for 15. The resolved value overwrites the argument, which is why callers pass a
    // local copy of BackColor().
    if (color & 0x80000000u)
        color = GetSysColor(int(color & 0xFFFFFF));
    const HDC screen = GetDC(0);
    const COLORREF nearest = GetNearestColor(screen, color);
    ReleaseDC(0, screen);
    return nearest;
}

void AnimatedGifCtl::ClearControl()
{
    // Paints straight onto m_hDC and leaves the canvas untouched.
    if (!m_hDC)
        return;
    uint32_t back = BackColor();
    const HBRUSH brush = CreateSolidBrush(NearestScreenColor(back));
    FillRect(m_hDC, RECT{0, 0, LONG(ScaleWidth()), LONG(ScaleHeight())}, brush);
    DeleteObject(brush);
}

QImage AnimatedGifCtl::canvas() const
{
    return m_Canvas ? BitmapImage(m_Canvas) : QImage();
}

void AnimatedGifCtl::RenderGif(int32_t ctr)
{
    // Errors are passed over: a frame that cannot be drawn is simply not drawn.
    if (m_FramePictures.empty() || m_FramePictures[0].Handle() < 1)
        return;
    // ctr can come from any caller through PaintGif, so it is checked against both tables before
    // either is indexed.
    if (ctr < 0 || size_t(ctr) >= m_FramePictures.size() || size_t(ctr) >= m_Gif.frames.size())
        return;
    const GifFrame& fr = m_Gif.frames[size_t(ctr)];
    const HDC frameDC = CreateCompatibleDC(m_hDC);
    const HGDIOBJ previous = SelectObject(frameDC, m_FramePictures[size_t(ctr)].Handle());

    const int keyIndex = fr.transparent ? fr.transparentIndex : m_Gif.backgroundIndex;
    // Three bytes per palette entry: index 5 starts at byte 15, and the highest index, 255, ends
    // at byte 767, the last of the table. The key is used only in the transparent branch.
    const uint8_t* key = &fr.colours[size_t(3 * keyIndex)];

    if (fr.disposal == 2) {
        uint32_t back = BackColor();
        m_CanvasBackColor = NearestScreenColor(back);
        const HBRUSH brush = CreateSolidBrush(m_CanvasBackColor);
        FillRect(m_MemDC, RECT{0, 0, m_BitmapWidth, m_Gif.height}, brush);
        DeleteObject(brush);
    }
    // An opaque frame replaces its whole rectangle on the canvas, and then the full canvas is
    // shown. TransparentBlit does that last copy itself.
    if (!fr.transparent) {
        BitBlt(m_MemDC, fr.left, fr.top, fr.width, fr.height, frameDC, 0, 0, SRCCOPY);
        BitBlt(m_hDC, 0, 0, m_BitmapWidth, m_Gif.height, m_MemDC, 0, 0, SRCCOPY);
    } else {
        TransparentBlit(m_MemDC, frameDC, fr.left, fr.top, fr.width, fr.height, key[0], key[1], key[2]);
    }

    // The picture's bitmap has to leave this context, since GDI lets a bitmap be selected into
    // only one context at a time and the frame is drawn again on the next round.
    if (previous)
        SelectObject(frameDC, previous);
    ReleaseDC(hWnd(), m_hDC);
    DeleteDC(frameDC);
}

void AnimatedGifCtl::TransparentBlit(HDC canvasDC, HDC frameDC, int left, int top, int width, int height,
                                     int red, int green, int blue)
{
    const HDC source = CreateCompatibleDC(canvasDC);
    const HDC dest = CreateCompatibleDC(canvasDC);
    const HDC mask = CreateCompatibleDC(canvasDC);
    // One bit per pixel: copying a colour bitmap into it makes GDI compare each pixel with the
    // source context's background colour, which is therefore set to the key below.
    const HBITMAP maskBitmap = CreateBitmap(width, height, 1, 1, nullptr);
    const HBITMAP sourceBitmap = CreateCompatibleBitmap(canvasDC, width, height);
    const HBITMAP destBitmap = CreateCompatibleBitmap(canvasDC, width, height);
    const HGDIOBJ oldMask = SelectObject(mask, maskBitmap);
    const HGDIOBJ oldSource = SelectObject(source, sourceBitmap);
    const HGDIOBJ oldDest = SelectObject(dest, destBitmap);

    BitBlt(source, 0, 0, width, height, frameDC, 0, 0, SRCCOPY);
    BitBlt(dest, 0, 0, width, height, canvasDC, left, top, SRCCOPY);
    // key-coloured pixels become 1 in the mask, all others 0
    const COLORREF oldBack = SetBkColor(source, RGB(red, green, blue));
    BitBlt(mask, 0, 0, width, height, source, 0, 0, SRCCOPY);
    SetBkColor(source, oldBack);
    // key-coloured pixels keep the canvas, all others take the frame
    BitBlt(dest, 0, 0, width, height, source, 0, 0, SRCINVERT);
    // With canvas 0x0F and frame 0xF0, the first XOR gives 0xFF. Where the mask is 1 that stays
    // and the last XOR gives 0x0F, the canvas; where it is 0 the result is 0 and then 0xF0, the
    // frame. This relies on dest keeping its default black text and white background colours,
    // through which the mask is expanded.
    BitBlt(dest, 0, 0, width, height, mask, 0, 0, SRCAND);
    BitBlt(dest, 0, 0, width, height, source, 0, 0, SRCINVERT);

    // The finished rectangle goes to the canvas first and the canvas to m_hDC, so no half-combined
    // pixels are shown and the next frame builds on the result.
    BitBlt(canvasDC, left, top, width, height, dest, 0, 0, SRCCOPY);
    BitBlt(m_hDC, 0, 0, m_BitmapWidth, m_Gif.height, canvasDC, 0, 0, SRCCOPY);

    // The original bitmaps go back in first, because GDI does not delete a bitmap that is still
    // selected into a context.
    SelectObject(mask, oldMask);
    SelectObject(source, oldSource);
    SelectObject(dest, oldDest);
    DeleteObject(maskBitmap);
    DeleteObject(sourceBitmap);
    DeleteObject(destBitmap);
    DeleteDC(source);
    DeleteDC(dest);
    DeleteDC(mask);
}
