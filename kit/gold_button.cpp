/*
 * Paints a push button on its own surface and turns raw mouse messages into looks and events.
 * Property setters store a value and report it, and those that affect the resting look repaint
 * through Redraw. Redraw and ShowLook set the text colour on the device context before they call
 * DrawButton, which relies on it for an enabled caption. WindowProc passes mouse messages to the
 * OnMouse handlers, which share m_bHover, m_iPressed and the mouse capture. Pictures sit in hidden
 * boxes whose surfaces are the source of the blits, and a recolouring pass over those surfaces can
 * come between loading and painting.
 */
#include "kit/gold_button.h"

#include <QFont>
#include <QImage>
#include <QVariant>
#include <QWidget>

#include "platform/runtime/variant.h"
#include "platform/win/gdi.h"
#include "platform/win/keys.h"
#include "platform/win/window_api.h"

namespace {

// The high bit marks a system colour and the low byte is its index, so 0x80000012 is index 18.
// Such a value has to go through TranslateColor before GDI can use it.
constexpr uint32_t kButtonText = 0x80000012;
constexpr uint32_t kButtonShadow = 0x80000010;
constexpr uint32_t kButtonHighlight = 0x80000014;
constexpr uint32_t kButtonFace = 0x8000000F;
constexpr uint32_t kBlue = 0xFF0000;  // RGB(0, 0, 255)

// The skin picture's layout: five rows of 23 pixels, 2-pixel borders, the
// right border at x = 80, a 19 x 19 face tile at (3, 2) of each row.
constexpr int kRowHeight = 23;
// One tile and the two borders fill a row exactly: 2 + 19 + 2 = 23.
constexpr int kTile = 19;
constexpr int kBorder = 2;
constexpr int kRightBorderX = 80;

// The skin row of an edge value, -1 for a value the skin does not know.
int SkinRow(int32_t edge)
{
    // The rows do not follow the order of the values. Edge 5, for example, is row 3, which starts
    // at y = 69 in the skin picture.
    switch (edge) {
    case 0: return 0;
    case 4: return 1;
    case 2: return 2;
    case 5: return 3;
    case 10: return 4;
    default: return -1;
    }
}

// The rows each look may take; any other edge value draws no skin.
int UpOrHoverRow(int32_t edge)
{
    // 2 and 10 have skin rows but are refused here, so a skinned button with OnUp 10 gets neither
    // face nor border, just the plain fill under its caption and picture.
    return edge == 5 || edge == 0 || edge == 4 ? SkinRow(edge) : -1;
}

// Shares no value with UpOrHoverRow: a skinned press with OnDown 5 draws no skin.
int DownRow(int32_t edge)
{
    return edge == 10 || edge == 2 ? SkinRow(edge) : -1;
}

bool Present(const PictureBox& box)
{
    return box.Picture().Handle() != 0;
}

// The bag holds colours as signed integers. 0x8000000F is stored as -2147483633, and the cast back
// to uint32_t on reading restores the same 32 bits.
QVariant Colour(uint32_t c)
{
    return QVariant(int(int32_t(c)));
}

// Pictures travel through the bag as QImage. Reading and writing both build their default from an
// empty StdPicture, so the two sides agree on what "no picture" is.
QVariant PictureValue(const StdPicture& p)
{
    return QVariant::fromValue(p.image());
}

// The button a mouse message is about, or the buttons held during a move.
int ButtonOf(UINT msg, WPARAM keys)
{
    // A button message names its own button. The key flags cannot serve for a release, because the
    // released button's flag is already clear by then.
    switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return vbLeftButton;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: return vbRightButton;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: return vbMiddleButton;
    default:
        // Held buttons are combined, so left and right together are not equal to vbLeftButton, and
        // OnMouseMove then does not treat the move as a left drag.
        return ((keys & MK_LBUTTON) ? vbLeftButton : 0) | ((keys & MK_RBUTTON) ? vbRightButton : 0)
            | ((keys & MK_MBUTTON) ? vbMiddleButton : 0);
    }
}

QVariant FontValue(const StdFont& f)
{
    return QVariant::fromValue(f.toQFont());
}

} // namespace

ctlGoldButton::ctlGoldButton(Container& container, const QString& name, int index)
    : UserControl(container, name, index)
{
    // The hidden boxes serve as surfaces to copy from. Pixel scale and automatic sizing make
    // ScaleWidth and ScaleHeight the picture's size in pixels, which DrawButton and
    // ReplaceMaskColor count on.
    for (PictureBox* box : {&pSkinPic, &pBtnPic, &pBtnPicHov, &pBtnPicDn, &pBtnPicDis}) {
        box->SetVisible(false);
        box->SetTabStop(false);
        box->SetBorderStyle(0);
        box->SetScaleMode(vbPixels);
        box->SetAutoRedraw(true);
        box->SetAutoSize(true);
    }
    // Text must not paint its own background: it would cover the skin, and the second pass of the
    // disabled caption would wipe out the first.
    SetBkMode(hDC(), TRANSPARENT);
    // Comes last because it ends in a repaint, which needs the boxes and the background mode set
    // up.
    InitProperties();
}

ctlGoldButton::~ctlGoldButton()
{
    // A font cannot be deleted while it is selected into a device context, so a stock font takes
    // its place first.
    if (m_hFont) {
        SelectObject(hDC(), GetStockObject(DEFAULT_GUI_FONT));
        DeleteObject(m_hFont);
    }
}

// ---- Properties ----

void ctlGoldButton::SetCaption(const QString& caption)
{
    m_Caption = caption;
    PropertyChanged(QStringLiteral("Caption"));
    // Redraw paints the up look, whatever the hover or pressed state is at that moment.
    Redraw();
}

void ctlGoldButton::SetEnabled(bool enabled)
{
    // The base keeps the flag. DrawButton and WindowProc read it through Enabled(), so it has to
    // be set before the repaint.
    UserControl::SetEnabled(enabled);
    PropertyChanged(QStringLiteral("Enabled"));
    Redraw();
}

void ctlGoldButton::SetAlignment(int32_t alignment)
{
    m_Alignment = alignment;
    PropertyChanged(QStringLiteral("Alignment"));
    Redraw();
}

// Needs no repaint: the hover colour appears only in looks painted by the mouse handlers. The same
// goes for DownColor, OnDown and OnHover.
void ctlGoldButton::SetHoverColor(uint32_t color)
{
    m_HoverColor = color;
    PropertyChanged(QStringLiteral("HoverColor"));
}

void ctlGoldButton::SetForeColor(uint32_t color)
{
    m_ForeColor = color;
    PropertyChanged(QStringLiteral("ForeColor"));
    Redraw();
}

void ctlGoldButton::SetDownColor(uint32_t color)
{
    m_DownColor = color;
    PropertyChanged(QStringLiteral("DownColor"));
}

void ctlGoldButton::SetSkinDisabledText(uint32_t color)
{
    m_SkinDisabledText = color;
    PropertyChanged(QStringLiteral("SkinDisabledText"));
    Redraw();
}

void ctlGoldButton::SetSkinHighlight(uint32_t color)
{
    m_SkinHighlight = color;
    PropertyChanged(QStringLiteral("SkinHighlight"));
    Redraw();
}

void ctlGoldButton::SetFont(const StdFont& font)
{
    m_Font = font;
    ApplyFont();
    PropertyChanged(QStringLiteral("Font"));
    Redraw();
}

// Without a skin the value goes to DrawEdge as it is; with one it has to be 2 or 10 to select a
// skin row.
void ctlGoldButton::SetOnDown(int32_t edge)
{
    m_OnDown = edge;
    PropertyChanged(QStringLiteral("OnDown"));
}

void ctlGoldButton::SetOnUp(int32_t edge)
{
    m_OnUp = edge;
    PropertyChanged(QStringLiteral("OnUp"));
    Redraw();
}

void ctlGoldButton::SetOnHover(int32_t edge)
{
    m_OnHover = edge;
    PropertyChanged(QStringLiteral("OnHover"));
}

// The mask colour is not applied to the skin, only to the four state pictures.
void ctlGoldButton::SetSkinPicture(const StdPicture& picture)
{
    pSkinPic.SetPicture(picture);
    PropertyChanged(QStringLiteral("SkinPicture"));
    Redraw();
}

// The shared path of the four state pictures. The picture has to be in the box before the mask
// step, which works on the box's surface.
void ctlGoldButton::SetStatePicture(PictureBox& box, const QString& key, const StdPicture& picture)
{
    box.SetPicture(picture);
    PropertyChanged(key);
    if (Present(box))
        ReplaceMaskColor(box);
    Redraw();
}

void ctlGoldButton::SetPicture(const StdPicture& picture)
{
    SetStatePicture(pBtnPic, QStringLiteral("Picture"), picture);
}

void ctlGoldButton::SetPictureHover(const StdPicture& picture)
{
    SetStatePicture(pBtnPicHov, QStringLiteral("PictureHover"), picture);
}

void ctlGoldButton::SetPictureDown(const StdPicture& picture)
{
    SetStatePicture(pBtnPicDn, QStringLiteral("PictureDown"), picture);
}

void ctlGoldButton::SetPictureDisabled(const StdPicture& picture)
{
    SetStatePicture(pBtnPicDis, QStringLiteral("PictureDisabled"), picture);
}

void ctlGoldButton::SetPictureBackColor(uint32_t color)
{
    m_PictureBackColor = color;
    PropertyChanged(QStringLiteral("PictureBackColor"));
    // every state picture shows the new colour, not only the up look's
    ReplaceMaskColors();
    Redraw();
}

void ctlGoldButton::SetMaskColor(uint32_t color)
{
    m_MaskColor = color;
    PropertyChanged(QStringLiteral("MaskColor"));
    ReplaceMaskColors();
    Redraw();
}

void ctlGoldButton::SetStyle(int32_t style)
{
    m_Style = style;
    PropertyChanged(QStringLiteral("Style"));
    Redraw();
}

// Switching the flag off also goes through ReplaceMaskColors, since its Cls is what brings back
// the unaltered pictures.
void ctlGoldButton::SetUseMaskColor(bool use)
{
    m_UseMaskColor = use;
    PropertyChanged(QStringLiteral("UseMaskColor"));
    ReplaceMaskColors();
    Redraw();
}

// ---- The property bag ----

void ctlGoldButton::InitProperties()
{
    // Some starting values differ from the defaults used with the bag. Alignment starts at 2, but
    // a bag without that key reads as 0, so WriteProperties has to store the 2. OnHover likewise
    // starts at 5 against a bag default of 4.
    m_Caption = Ambient().DisplayName;
    // Goes straight to the base, which skips this class's own notification and repaint while the
    // fields are still half set.
    UserControl::SetEnabled(true);
    m_Alignment = 2;
    m_HoverColor = kBlue;
    m_ForeColor = kButtonText;
    m_DownColor = kBlue;
    m_SkinDisabledText = kButtonShadow;
    m_SkinHighlight = kButtonHighlight;
    m_PictureBackColor = kButtonFace;
    m_Font = Ambient().Font;
    m_OnUp = 4;
    m_OnDown = 10;
    m_OnHover = 5;
    m_Style = bsPlain;
    m_MaskColor = kButtonFace;
    m_UseMaskColor = false;
    for (PictureBox* box : {&pSkinPic, &pBtnPic, &pBtnPicHov, &pBtnPicDn, &pBtnPicDis})
        box->SetPicture(StdPicture());
    // a new instance is 1075 x 375 twips
    if (QWidget* w = widget())
        w->resize(UnitsToPixels(1075, TwipsPerPixel), UnitsToPixels(375, TwipsPerPixel));
    // The font must be in the device context before the repaint, because DrawButton measures the
    // caption with it.
    ApplyFont();
    Redraw();
}

void ctlGoldButton::ReadProperties(const PropertyBag& source)
{
    bag() = source;
    UserControl_ReadProperties(bag());
}

void ctlGoldButton::UserControl_ReadProperties(PropertyBag& b)
{
    const auto colour = [&](const char* key, uint32_t def) {
        return uint32_t(b.ReadProperty(QString::fromLatin1(key), Colour(def)).toInt());
    };
    const auto number = [&](const char* key, int32_t def) {
        return int32_t(b.ReadProperty(QString::fromLatin1(key), QVariant(int(def))).toInt());
    };
    // A key missing from the bag yields the empty picture, so a box is overwritten rather than
    // left with what it held before.
    const auto picture = [&](const char* key) {
        return StdPicture(b.ReadProperty(QString::fromLatin1(key), PictureValue(StdPicture())).value<QImage>());
    };

    // Fields are assigned directly, not through the setters, so loading sends no change notices
    // and repaints once, at the end.
    m_Caption = b.ReadProperty(QStringLiteral("Caption"), Ambient().DisplayName).toString();
    const bool enabled = b.ReadProperty(QStringLiteral("Enabled"), true).toBool();
    m_Alignment = number("Alignment", 0);
    m_HoverColor = colour("HoverColor", kBlue);
    m_ForeColor = colour("ForeColor", kButtonText);
    // Falls back to the hover colour just read, so HoverColor has to be read first.
    // WriteProperties follows the same rule and compares DownColor with m_HoverColor.
    m_DownColor = colour("DownColor", m_HoverColor);
    m_SkinDisabledText = colour("SkinDisabledText", 0);
    m_SkinHighlight = colour("SkinHighlight", 0);
    m_PictureBackColor = colour("PictureBackColor", kButtonFace);
    m_OnUp = number("OnUp", 4);
    m_OnDown = number("OnDown", 10);
    m_OnHover = number("OnHover", 4);
    m_Style = number("Style", bsPlain);
    m_MaskColor = colour("MaskColor", kButtonFace);
    m_UseMaskColor = b.ReadProperty(QStringLiteral("UseMaskColor"), false).toBool();
    pSkinPic.SetPicture(picture("SkinPicture"));
    // the mask settings are known by now
    const std::pair<PictureBox*, const char*> states[] = {
        {&pBtnPic, "Picture"}, {&pBtnPicHov, "PictureHover"}, {&pBtnPicDn, "PictureDown"},
        {&pBtnPicDis, "PictureDisabled"}};
    for (const auto& [box, key] : states) {
        box->SetPicture(picture(key));
        if (Present(*box))
            ReplaceMaskColor(*box);
    }
    m_Font = StdFont::fromQFont(
        b.ReadProperty(QStringLiteral("Font"), FontValue(Ambient().Font)).value<QFont>());
    ApplyFont();
    // Set just before the single repaint, which chooses the enabled or disabled look from it.
    UserControl::SetEnabled(enabled);
    Redraw();
}

// Each call passes the default against which the value is compared. Those defaults must stay in
// step with UserControl_ReadProperties, or a value left out here comes back as a different one.
void ctlGoldButton::WriteProperties(PropertyBag& b)
{
    b.WriteProperty(QStringLiteral("Caption"), m_Caption, Ambient().DisplayName);
    b.WriteProperty(QStringLiteral("Enabled"), Enabled(), true);
    b.WriteProperty(QStringLiteral("Alignment"), int(m_Alignment), 0);
    b.WriteProperty(QStringLiteral("HoverColor"), Colour(m_HoverColor), Colour(kBlue));
    // left out when it equals the button-text colour as it is now
    b.WriteProperty(QStringLiteral("ForeColor"), Colour(m_ForeColor), Colour(TranslateColor(kButtonText)));
    b.WriteProperty(QStringLiteral("DownColor"), Colour(m_DownColor), Colour(m_HoverColor));
    b.WriteProperty(QStringLiteral("SkinDisabledText"), Colour(m_SkinDisabledText), Colour(0));
    b.WriteProperty(QStringLiteral("SkinHighlight"), Colour(m_SkinHighlight), Colour(0));
    b.WriteProperty(QStringLiteral("PictureBackColor"), Colour(m_PictureBackColor), Colour(kButtonFace));
    b.WriteProperty(QStringLiteral("Font"), FontValue(m_Font), FontValue(Ambient().Font));
    b.WriteProperty(QStringLiteral("OnUp"), int(m_OnUp), 4);
    b.WriteProperty(QStringLiteral("OnDown"), int(m_OnDown), 10);
    b.WriteProperty(QStringLiteral("OnHover"), int(m_OnHover), 4);
    b.WriteProperty(QStringLiteral("Style"), int(m_Style), int(bsPlain));
    b.WriteProperty(QStringLiteral("SkinPicture"), PictureValue(SkinPicture()), PictureValue(StdPicture()));
    b.WriteProperty(QStringLiteral("Picture"), PictureValue(Picture()), PictureValue(StdPicture()));
    b.WriteProperty(QStringLiteral("PictureDisabled"), PictureValue(PictureDisabled()), PictureValue(StdPicture()));
    b.WriteProperty(QStringLiteral("PictureHover"), PictureValue(PictureHover()), PictureValue(StdPicture()));
    b.WriteProperty(QStringLiteral("PictureDown"), PictureValue(PictureDown()), PictureValue(StdPicture()));
    b.WriteProperty(QStringLiteral("MaskColor"), Colour(m_MaskColor), Colour(kButtonFace));
    b.WriteProperty(QStringLiteral("UseMaskColor"), m_UseMaskColor, false);
}

// ---- Painting ----

COLORREF ctlGoldButton::TranslateColor(uint32_t color)
{
    // Gives the present RGB of a system colour; a plain RGB such as 0xFF0000 comes back unchanged.
    // A value that cannot be translated yields CLR_INVALID.
    COLORREF rgb = 0;
    if (OleTranslateColor(color, 0, &rgb) != S_OK)
        return CLR_INVALID;
    return rgb;
}

bool ctlGoldButton::HasSkin() const
{
    return Present(pSkinPic);
}

bool ctlGoldButton::HasPictures() const
{
    return Present(pBtnPic) || Present(pBtnPicHov) || Present(pBtnPicDn) || Present(pBtnPicDis);
}

void ctlGoldButton::ApplyFont()
{
    // The new font is selected before the old one is deleted, so the old one is no longer in use.
    // The comparison protects the font just selected should both handles be the same.
    const HFONT font = CreateFontFromQFont(m_Font.toQFont());
    SelectObject(hDC(), font);
    if (m_hFont && m_hFont != font)
        DeleteObject(m_hFont);
    m_hFont = font;
}

void ctlGoldButton::DrawSkinFace(int row)
{
    // Tiles may run past the far edges; DrawSkinBorder later covers the two-pixel margin. With W =
    // 72 they start at x = 2, 21, 40 and 59, and the last is cut off by the surface. For row 3 the
    // source tile starts at y = 23 * 3 + 2 = 71.
    const int W = int(ScaleWidth());
    const int H = int(ScaleHeight());
    const HDC skin = pSkinPic.hDC();
    for (int x = kBorder; x <= W - kBorder; x += kTile)
        for (int y = kBorder; y <= H - kBorder; y += kTile)
            BitBlt(hDC(), x, y, kTile, kTile, skin, 3, kRowHeight * row + 2, SRCCOPY);
}

void ctlGoldButton::DrawSkinBorder(int row)
{
    const int W = int(ScaleWidth());
    const int H = int(ScaleHeight());
    const HDC dc = hDC();
    const HDC skin = pSkinPic.hDC();
    // Row 1 has its top border at y = 23 and its bottom border at 23 + 23 - 2 = 44.
    const int top = kRowHeight * row;
    const int bottom = top + kRowHeight - kBorder;
    for (int x = kBorder; x <= W - kBorder; x += kTile) {
        BitBlt(dc, x, 0, kTile, kBorder, skin, kBorder, top, SRCCOPY);
        BitBlt(dc, x, H - kBorder, kTile, kBorder, skin, kBorder, bottom, SRCCOPY);
    }
    for (int y = kBorder; y <= H - kBorder; y += kTile) {
        BitBlt(dc, 0, y, kBorder, kTile, skin, 0, top + 2, SRCCOPY);
        BitBlt(dc, W - kBorder, y, kBorder, kTile, skin, kRightBorderX, top + 2, SRCCOPY);
    }
    // Corners go last because the last tile of an edge strip can run into them.
    BitBlt(dc, 0, 0, kBorder, kBorder, skin, 0, top, SRCCOPY);
    BitBlt(dc, W - kBorder, 0, kBorder, kBorder, skin, kRightBorderX, top, SRCCOPY);
    BitBlt(dc, 0, H - kBorder, kBorder, kBorder, skin, 0, bottom, SRCCOPY);
    BitBlt(dc, W - kBorder, H - kBorder, kBorder, kBorder, skin, kRightBorderX, bottom, SRCCOPY);
}

// Paints back to front: fill, skin face, caption, picture, border. The caller must have set the
// text colour. When both flags are set, bHover wins.
void ctlGoldButton::DrawButton(bool bDown, bool bHover)
{
    const HDC dc = hDC();
    const int W = int(ScaleWidth());
    const int H = int(ScaleHeight());
    // The up picture's width stands for all states in the layout, so the caption does not jump
    // when another state's picture is shown.
    const int pw = Present(pBtnPic) ? int(pBtnPic.ScaleWidth()) : 0;

    RECT measure;
    // DT_CALCRECT only measures; nothing is drawn yet.
    DrawText(dc, m_Caption, measure, DT_CALCRECT);
    const int w = measure.right - measure.left;

    RECT r{0, 0, W, H};
    FillRect(dc, r, GetSysColorBrush(COLOR_BTNFACE));

    // The skin style without a skin picture falls back to the plain look, with DrawEdge and system
    // colours.
    const bool skin = !(m_Style == bsPlain || (m_Style == bsSkin && !HasSkin()));
    if (skin) {
        const int row = bHover ? UpOrHoverRow(m_OnHover) : bDown ? DownRow(m_OnDown) : UpOrHoverRow(m_OnUp);
        if (row >= 0)
            DrawSkinFace(row);
    }

    int x = 0;
    UINT align = DT_LEFT;
    // From here x is the left edge of the picture only; the caption has its own rectangle. With W
    // = 72, pw = 16 and w = 30, 56 < 72 fits: alignment 1 puts the picture at 72 - 30 - 16 - 6 =
    // 20, and alignment 2 at 21 - 16 + 6 = 11. When they do not fit, the picture goes to 4.
    const bool fits = pw + w + 10 < W;
    switch (m_Alignment) {
    case 0: x = 4; break;
    case 1:
        x = fits ? W - w - pw - 6 : 4;
        align = DT_RIGHT;
        break;
    case 2:
        x = fits ? int(RoundHalfEven((W - w) / 2.0 - pw + 6)) : 4;
        align = DT_CENTER;
        break;
    default: x = 0; break;
    }

    const bool pictures = HasPictures();
    // DT_VCENTER works only together with DT_SINGLELINE. A caption too wide for its rectangle ends
    // in an ellipsis.
    const UINT format = align | DT_SINGLELINE | DT_VCENTER | DT_WORD_ELLIPSIS;
    if (Enabled()) {
        RECT t{pictures ? pw + 7 : 4, 1, W - 4, H - 1};
        // A pressed caption moves down one pixel. With pictures its left edge moves too, in step
        // with the picture's own shift of dx = 1.
        if (bDown) {
            if (pictures)
                ++t.left;
            ++t.top;
            ++t.right;
            ++t.bottom;
        }
        DrawText(dc, m_Caption, t, format);
    } else {
        // Disabled text is a light copy with a dark one over it, so the light one must come first.
        // The light rectangle is one pixel further right, and tops of 4 and 2 with a shared bottom
        // put its centre one pixel lower. The text colour stays changed afterwards; Redraw and
        // ShowLook set it anew each time.
        SetTextColor(dc, TranslateColor(skin ? m_SkinHighlight : kButtonHighlight));
        RECT light{pictures ? pw + 8 : 5, 4, W - 3, H - 2};
        DrawText(dc, m_Caption, light, format);
        SetTextColor(dc, TranslateColor(skin ? m_SkinDisabledText : kButtonShadow));
        RECT shade{pictures ? pw + 7 : 4, 2, W - 4, H - 2};
        DrawText(dc, m_Caption, shade, format);
    }

    if (pictures) {
        // A state without its own picture falls back to the up picture, and a press tries the
        // hover picture before that. Nothing is drawn if the chain finds none, for example in the
        // up look when only a hover picture is set.
        PictureBox* chosen = nullptr;
        int dx = 0;
        if (!Enabled()) {
            chosen = Present(pBtnPicDis) ? &pBtnPicDis : Present(pBtnPic) ? &pBtnPic : nullptr;
        } else if (bHover) {
            chosen = Present(pBtnPicHov) ? &pBtnPicHov : Present(pBtnPic) ? &pBtnPic : nullptr;
        } else if (bDown) {
            chosen = Present(pBtnPicDn) ? &pBtnPicDn
                : Present(pBtnPicHov)   ? &pBtnPicHov
                : Present(pBtnPic)      ? &pBtnPic
                                        : nullptr;
            dx = 1;
        } else {
            chosen = Present(pBtnPic) ? &pBtnPic : nullptr;
        }
        if (chosen) {
            const int cw = int(chosen->ScaleWidth());
            const int ch = int(chosen->ScaleHeight());
            // With H = 25 and ch = 16 this is 4.5 + 0.5 = 5; with H = 24 it is 4.5, which rounds
            // to the even 4.
            const int y = int(RoundHalfEven((H - ch) / 2.0 + 0.5));
            BitBlt(dc, x + dx, y + dx, cw, ch, chosen->hDC(), 0, 0, SRCCOPY);
        }
    }

    if (bHover) {
        if (!skin)
            DrawEdge(dc, r, UINT(m_OnHover), BF_RECT);
        else if (const int row = UpOrHoverRow(m_OnHover); row >= 0)
            DrawSkinBorder(row);
    } else if (!skin) {
        // The border comes after the face, caption and picture so that it lies on top of whatever
        // reached the margin.
        DrawEdge(dc, r, UINT(bDown ? m_OnDown : m_OnUp), BF_RECT);
    } else if (const int row = bDown ? DownRow(m_OnDown) : UpOrHoverRow(m_OnUp); row >= 0) {
        DrawSkinBorder(row);
    }

    // OnUp 0 gives a plain button no edge, so outside user mode a one-pixel frame marks its
    // bounds.
    if (!Ambient().UserMode && m_OnUp == 0) {
        const HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
        FillRect(dc, RECT{0, 0, W, 1}, shadow);
        FillRect(dc, RECT{0, H - 1, W, H}, shadow);
        FillRect(dc, RECT{0, 0, 1, H}, shadow);
        FillRect(dc, RECT{W - 1, 0, W, H}, shadow);
    }

    Refresh();
}

void ctlGoldButton::Redraw()
{
    SetTextColor(hDC(), TranslateColor(m_ForeColor));
    DrawButton(false, false);
}

// The colour matters only for an enabled caption; the disabled branch of DrawButton sets its own.
void ctlGoldButton::ShowLook(uint32_t color, bool bDown, bool bHover)
{
    SetTextColor(hDC(), TranslateColor(color));
    DrawButton(bDown, bHover);
}

// Puts the box's surface back to its picture and, with UseMaskColor, shows
// every pixel of exactly MaskColor in PictureBackColor. Only the picture's
// own pixels are looked at.
void ctlGoldButton::ReplaceMaskColor(PictureBox& box)
{
    // Starting from the original picture lets the colours change repeatedly. Without it, a second
    // pass would search pixels that already carry the previous replacement colour.
    box.Cls();
    if (!m_UseMaskColor)
        return;
    const COLORREF back = TranslateColor(m_PictureBackColor);
    const int w = int(box.ScaleWidth());
    const int h = int(box.ScaleHeight());
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
            if (uint32_t(box.Point(float(x), float(y))) == m_MaskColor)
                box.PSet(float(x), float(y), back);
}

void ctlGoldButton::ReplaceMaskColors()
{
    for (PictureBox* box : {&pBtnPic, &pBtnPicDn, &pBtnPicDis, &pBtnPicHov})
        if (Present(*box))
            ReplaceMaskColor(*box);
}

// ---- The mouse ----

void ctlGoldButton::ClearHover()
{
    // The capture is released only if this button holds it, so one that a handler has given to
    // another window is left alone.
    m_bHover = false;
    // Hover and capture go together; holding the capture past this point
    // would also keep the pointer from a box that a Click handler opens.
    if (GetCapture() == hWnd())
        ReleaseCapture();
}

LRESULT ctlGoldButton::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    // The second press of a fast double click arrives as this message and is handled as an
    // ordinary press, so it can produce a click of its own.
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP: {
        // The button raises its own mouse events, in its own order.
        if (!Enabled())
            return DefWindowProc(hWnd(), msg, wParam, lParam);
        // Kept in a local because a handler may remove the button, after which its members must
        // not be touched.
        const HWND self = hWnd();
        const int button = ButtonOf(msg, wParam);
        const int shift = CurrentShiftMask();
        // Under capture the pointer can be left of or above the button. The macros keep the sign,
        // so such positions come out negative and the bounds tests work.
        const float x = float(GET_X_LPARAM(lParam));
        const float y = float(GET_Y_LPARAM(lParam));
        if (msg == WM_MOUSEMOVE)
            OnMouseMove(button, shift, x, y);
        else if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP)
            OnMouseUp(button, shift, x, y);
        else
            OnMouseDown(button, shift, x, y);
        if (!IsWindow(self))
            return 0;  // a handler removed the button
        return DefWindowProc(self, msg, wParam, lParam);
    }
    default:
        return UserControl::WindowProc(msg, wParam, lParam);
    }
}

void ctlGoldButton::OnMouseDown(int button, int shift, float x, float y)
{
    raiseEvent([&]() {
        if (MouseDown)
            MouseDown(button, shift, x, y);
    });
    if (button == vbLeftButton) {
        ShowLook(m_DownColor, true, false);
        // Arms the click: OnMouseUp raises it, and OnMouseMove follows a left drag, only while
        // this is 1. A left button pressed elsewhere and dragged in has no effect on the look.
        m_iPressed = 1;
    }
}

void ctlGoldButton::OnMouseMove(int button, int shift, float x, float y)
{
    const float W = ScaleWidth();
    const float H = ScaleHeight();
    if (button != vbLeftButton) {
        // The capture taken on entry is what lets moves outside the button arrive here, so that
        // leaving it can be noticed.
        if (x < 0 || y < 0 || x > W || y > H) {
            m_bHover = false;
            ReleaseCapture();
            raiseEvent(MouseExit);
            ShowLook(m_ForeColor, false, false);
        } else if (!m_bHover) {
            // Set before the event, so a further move handled while the handler runs does not
            // count as a second entry.
            m_bHover = true;
            SetCapture(hWnd());
            raiseEvent(MouseEnter);
            ShowLook(m_HoverColor, false, true);
        }
    } else if (m_iPressed == 1) {
        // The press itself takes no capture, and an earlier one may be gone. Taking it here keeps
        // moves and the release coming when the pointer is dragged outside.
        if (GetCapture() != hWnd()) {
            SetCapture(hWnd());
            ShowLook(m_DownColor, true, false);
        }
        // Dragging out shows the hover look and dragging back in shows the pressed one. m_iPressed
        // stays 1 throughout, so the click is still possible on return.
        if (0 < x && x < W && 0 < y && y < H)
            ShowLook(m_DownColor, true, false);
        else
            ShowLook(m_HoverColor, false, true);
    }
    raiseEvent([&]() {
        if (MouseMove)
            MouseMove(button, shift, x, y);
    });
}

void ctlGoldButton::OnMouseUp(int button, int shift, float x, float y)
{
    const float W = ScaleWidth();
    const float H = ScaleHeight();
    if (button == vbLeftButton && m_iPressed == 1) {
        if (0 < x && x < W && 0 < y && y < H) {
            // Hover, capture and look are settled before the click goes out, so its handler finds
            // the button at rest. Click comes before MouseUp here. A release outside the bounds
            // raises no click.
            ClearHover();
            ShowLook(m_ForeColor, false, false);
            raiseClick();
            m_iPressed = 0;
        } else {
            ShowLook(m_ForeColor, false, false);
            m_iPressed = 0;
            ClearHover();
        }
    }
    // Runs for a release of any button, so a right click drops the hover too. The next move inside
    // then counts as a new entry and raises MouseEnter again, with no MouseExit in between.
    ShowLook(m_ForeColor, false, false);
    m_iPressed = 0;
    ClearHover();
    raiseEvent([&]() {
        if (MouseUp)
            MouseUp(button, shift, x, y);
    });
}

void ctlGoldButton::UserControl_ExitFocus()
{
    // Losing the focus cancels a press: with m_iPressed back at 0, a later release raises no
    // click. MouseExit is not raised here.
    ShowLook(m_ForeColor, false, false);
    m_iPressed = 0;
    ClearHover();
}
