#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/animated_gif_reader.h"
#include "platform/forms/picture.h"
#include "platform/forms/property_bag.h"
#include "platform/forms/timer.h"
#include "platform/forms/user_control.h"
#include "platform/win/gdi_types.h"

// A control that plays an animated GIF kept among the program's resources.
// LoadGif reads the animation into per-frame tables and decodes every frame,
// as a GIF of its own, in memory through the picture loader; each frame is
// then composed on an off-screen canvas (with its disposal and transparent colour) and the
// canvas copied onto the control in one go. StartTimer runs the animation
// from CurrentFrame, each frame shown for its own delay plus UserDelay
// milliseconds; StopTimer freezes it.
//
// Colours are OLE colours (a system colour is 0x800000nn).
class AnimatedGifCtl : public UserControl {
public:
    AnimatedGifCtl(Container& container, const QString& name = {}, int index = -1);
    ~AnimatedGifCtl() override;

    // Milliseconds added to every frame's interval, kept within 1 to 1000.
    int32_t UserDelay() const { return m_UserDelay; }
    void SetUserDelay(int32_t lngDelay);
    // Stored only; LoadGif sets it.
    bool AutoBackColor() const { return m_AutoBackColor; }
    void SetAutoBackColor(bool blS) { m_AutoBackColor = blS; }
    // Whether a frame's transparent colour is made unique in its palette.
    bool ChangeTransparentColor() const { return m_ChangeTransparentColor; }
    void SetChangeTransparentColor(bool blC) { m_ChangeTransparentColor = blC; }
    // The highest frame number (frames minus 1).
    int32_t NumberofFrames() const { return m_NumberofFrames; }
    void SetNumberofFrames(int32_t nframes) { m_NumberofFrames = nframes; }
    // The frame the next timer tick draws.
    int32_t CurrentFrame() const { return m_CurrentFrame; }
    void SetCurrentFrame(int32_t curframe) { m_CurrentFrame = curframe; }
    // Does nothing.
    void SetBackColor() {}
    // Draws frame ctr onto the canvas and the canvas onto hdc.
    void RenderGif(int32_t ctr);
    // The device context the canvas is shown on; the control's own at first.
    HDC hdc() const { return m_hDC; }
    void SetHdc(HDC New_hDC);
    // The control's own properties.
    void SetBackColor(uint32_t New_BackColor) override;
    const StdPicture& Picture() const { return m_Picture; }
    void SetPicture(const StdPicture& New_Picture);
    uint32_t MaskColor() const { return m_MaskColor; }
    void SetMaskColor(uint32_t New_MaskColor);
    const StdPicture& MaskPicture() const { return m_MaskPicture; }
    void SetMaskPicture(const StdPicture& New_MaskPicture);
    int16_t BorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(int16_t New_BorderStyle);

    // Loads the animation of a resource and shows its first frame, stopped.
    void LoadGif(int16_t iIdResource, const QString& sTypeResource = QStringLiteral("CUSTOM"));
    // The same for GIF bytes already read (a file, a test's own animation).
    void LoadGifData(const QByteArray& bytes);
    // An animation is loaded.
    bool bValidGif() const { return m_bValidGif; }
    void SetbValidGif(bool New_bValidGif);
    // Draws one frame and switches the animation on or off.
    void PaintGif(int32_t curframe, bool bContinueAnimation);
    // The first tick comes after 250 ms.
    void StartTimer();
    void StopTimer();

    // Raised whenever the control is resized; Paint is never raised.
    std::function<void()> Resize;
    std::function<void()> Paint;

    // What has been loaded, for the layer's neighbours and tests.
    const GifData& frames() const { return m_Gif; }
    const StdPicture& framePicture(int f) const { return m_FramePictures.at(size_t(f)); }
    int framePictureCount() const { return int(m_FramePictures.size()); }
    // The canvas bitmap's pixels (bitmap width x canvas height).
    QImage canvas() const;
    int canvasBitmapWidth() const { return m_BitmapWidth; }
    const Timer& animationTimer() const { return Timer1; }

protected:
    void UserControl_InitProperties() override;
    void UserControl_ReadProperties(PropertyBag& bag) override;
    void UserControl_WriteProperties(PropertyBag& bag) override;
    void UserControl_Resize() override;

private:
    void ClearControl();
    void SetupCanvas();
    void ReadGifFrames(const std::function<QByteArray()>& read);
    void ClearFrames();
    void TransparentBlit(HDC canvasDC, HDC frameDC, int left, int top, int width, int height,
                         int red, int green, int blue);
    // A colour's nearest screen colour; a system colour is resolved first
    // (and written back so).
    COLORREF NearestScreenColor(uint32_t& color);
    void LoadFromBytes(const std::function<QByteArray()>& read);
    void Timer1_Timer();

    int32_t m_UserDelay = 0;
    bool m_AutoBackColor = false;
    bool m_ChangeTransparentColor = true;
    int32_t m_NumberofFrames = 0;
    int32_t m_CurrentFrame = 0;
    HDC m_hDC = 0;
    uint32_t m_MaskColor = 0x8000000F;
    StdPicture m_Picture;
    StdPicture m_MaskPicture;
    int16_t m_BorderStyle = 0;
    bool m_bValidGif = false;

    GifData m_Gif;
    std::vector<StdPicture> m_FramePictures;
    HDC m_MemDC = 0;
    HBITMAP m_Canvas = 0;
    int32_t m_BitmapWidth = 0;
    COLORREF m_CanvasBackColor = 0;

    Timer Timer1{*this, QStringLiteral("Timer1")};
};
