/*
 * Shows the start-up picture with progress texts over it, centred and on top of other windows.
 * While loaded, the window listens to the start-up texts and passes them on to the previous
 * listener, which it puts back on unloading.
 */
#include "core/splash_window.h"

#include "platform/forms/app.h"
#include "platform/forms/picture.h"
#include "platform/runtime/variant.h"
#include "platform/sys/settings.h"
#include "platform/win/window_api.h"

namespace {
// Inner size of the window, the size of its picture, in pixels.
constexpr int kWidthPx = 480;
constexpr int kHeightPx = 300;
constexpr int tw(int pixels) { return pixels * TwipsPerPixel; }
}

frmSplash::frmSplash()
{
    SetCaption(QStringLiteral("Corvale"));
    SetBorderStyle(vbBSNone);
    SetScaleMode(vbPixels);
    Move(0, 0, tw(kWidthPx), tw(kHeightPx));

    picSplash.SetBorderStyle(0);
    // Pixels here, since the form's scale mode was set above; the form's own Move takes twips.
    picSplash.Move(0, 0, kWidthPx, kHeightPx);
    picSplash.SetPicture(LoadResPicture(QStringLiteral("splash/splash")));

    // The picture keeps its lower band plain for these texts (twips, the box's scale).
    const auto place = [](Label& label, int top, int height) {
        label.Move(tw(24), tw(top), tw(432), tw(height));
        label.SetBackStyle(0);
    };
    place(lblStatus, 206, 20);
    place(lblCreatedBy, 232, 18);
    place(lblWebsite, 252, 18);
    place(lblEmail, 272, 18);
    lblStatus.SetCaption(QStringLiteral("Starting main application"));

    Timer1.SetInterval(2500);
    // The 2.5 seconds run only from the moment the timer is enabled, which this class does not do
    // itself.
    Timer1.SetEnabled(false);
    Timer1.Tick = [this]() { Forms::Unload(*this); };
}

void frmSplash::Form_Load()
{
    // Centred with the constant 15, the scale the window was laid out at.
    const int innerW = int(ScaleWidth());
    const int innerH = int(ScaleHeight());
    // Screen sizes are in twips: a width of 28800 gives 1920 pixels, and (1920 - 480) / 2 puts the
    // left edge at 720.
    const int left = CLng(Variant((Screen::Width() / 15.0 - innerW) / 2.0));
    const int top = CLng(Variant((Screen::Height() / 15.0 - innerH) / 2.0));
    SetWindowPos(hWnd(), HWND_TOPMOST, left, top, innerW, innerH, SWP_SHOWWINDOW | SWP_NOACTIVATE);

    lblCreatedBy.SetCaption(QStringLiteral("Created by Varnek Software"));
    lblWebsite.SetCaption(QStringLiteral("Website: ") + settings::MakerWebsite());
    lblEmail.SetCaption(QStringLiteral("Email: ") + settings::MakerEmail());

    // The callback holds this window's address, so it must not stay installed after the unload.
    previousSink_ = SetStartupStatusSink([this](const QString& text) {
        lblStatus.SetCaption(text);
        if (previousSink_)
            previousSink_(text);
    });
}

void frmSplash::Form_Unload(int& /*cancel*/)
{
    SetStartupStatusSink(previousSink_);
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
}
