#pragma once

#include <QString>

#include <cstdint>
#include <functional>

#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/property_bag.h"
#include "platform/forms/user_control.h"
#include "platform/win/gdi_types.h"

// Button styles.
constexpr int32_t bsPlain = 0;
constexpr int32_t bsSkin = 1;

// A flat push button drawn by the program: an optional caption and picture,
// with a picture and caption colour for each of its looks (up, hover, down,
// disabled) and a frame per look, either a DrawEdge edge or, in skin style,
// assembled from a skin picture of five rows (one per edge value 0, 4, 2, 5, 10).
// It follows the pointer with mouse capture and raises Click when the left
// button is released over it after a press that began on it. It has no
// keyboard handling.
//
// Colours are OLE colours (a system colour is 0x800000nn, held in the
// settings as 32-bit signed values); edges are DrawEdge edge values. The control's coordinates and mouse events are pixels.
class ctlGoldButton : public UserControl {
public:
    ctlGoldButton(Container& container, const QString& name = {}, int index = -1);
    ~ctlGoldButton() override;

    QString Caption() const { return m_Caption; }
    void SetCaption(const QString& caption);
    // Enabled() is the control's own.
    void SetEnabled(bool enabled) override;
    // 0 caption left, 1 right, 2 centre.
    int32_t Alignment() const { return m_Alignment; }
    void SetAlignment(int32_t alignment);
    uint32_t HoverColor() const { return m_HoverColor; }
    void SetHoverColor(uint32_t color);
    // The caption colour of the up look.
    uint32_t ForeColor() const { return m_ForeColor; }
    void SetForeColor(uint32_t color) override;
    uint32_t DownColor() const { return m_DownColor; }
    void SetDownColor(uint32_t color);
    uint32_t SkinDisabledText() const { return m_SkinDisabledText; }
    void SetSkinDisabledText(uint32_t color);
    uint32_t SkinHighlight() const { return m_SkinHighlight; }
    void SetSkinHighlight(uint32_t color);
    // The caption font, also the surface's.
    StdFont Font() const { return m_Font; }
    void SetFont(const StdFont& font);
    int32_t OnDown() const { return m_OnDown; }
    void SetOnDown(int32_t edge);
    int32_t OnUp() const { return m_OnUp; }
    void SetOnUp(int32_t edge);
    int32_t OnHover() const { return m_OnHover; }
    void SetOnHover(int32_t edge);
    StdPicture SkinPicture() const { return pSkinPic.Picture(); }
    void SetSkinPicture(const StdPicture& picture);
    StdPicture Picture() const { return pBtnPic.Picture(); }
    void SetPicture(const StdPicture& picture);
    StdPicture PictureHover() const { return pBtnPicHov.Picture(); }
    void SetPictureHover(const StdPicture& picture);
    StdPicture PictureDown() const { return pBtnPicDn.Picture(); }
    void SetPictureDown(const StdPicture& picture);
    StdPicture PictureDisabled() const { return pBtnPicDis.Picture(); }
    void SetPictureDisabled(const StdPicture& picture);
    uint32_t PictureBackColor() const { return m_PictureBackColor; }
    void SetPictureBackColor(uint32_t color);
    // Compared as a plain colour: a system colour matches no pixel.
    uint32_t MaskColor() const { return m_MaskColor; }
    void SetMaskColor(uint32_t color);
    int32_t Style() const { return m_Style; }
    void SetStyle(int32_t style);
    bool UseMaskColor() const { return m_UseMaskColor; }
    void SetUseMaskColor(bool use);

    // The settings as a new instance placed in the designer takes them.
    void InitProperties();
    // Restores the settings from a bag (the window's saved design values).
    void ReadProperties(const PropertyBag& bag);
    // Stores every setting, leaving out those equal to their stored default.
    void WriteProperties(PropertyBag& bag);

    // Click, MouseDown, MouseMove and MouseUp are the control's own events;
    // these two tell that the pointer came onto the button and left it.
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;

protected:
    void UserControl_InitProperties() override { InitProperties(); }
    void UserControl_ReadProperties(PropertyBag& bag) override;
    void UserControl_WriteProperties(PropertyBag& bag) override { WriteProperties(bag); }
    void UserControl_Resize() override { Redraw(); }
    void UserControl_ExitFocus() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

private:
    static COLORREF TranslateColor(uint32_t color);
    bool HasSkin() const;
    bool HasPictures() const;
    void DrawSkinFace(int row);
    void DrawSkinBorder(int row);
    void DrawButton(bool bDown, bool bHover);
    void Redraw();
    void ReplaceMaskColor(PictureBox& box);
    // One of the four state pictures: stored, reported under its key, masked, shown.
    void SetStatePicture(PictureBox& box, const QString& key, const StdPicture& picture);
    void ReplaceMaskColors();
    // Sets the surface's text colour to the colour and paints the look.
    void ShowLook(uint32_t color, bool bDown, bool bHover);
    void ApplyFont();
    void ClearHover();

    void OnMouseDown(int button, int shift, float x, float y);
    void OnMouseMove(int button, int shift, float x, float y);
    void OnMouseUp(int button, int shift, float x, float y);

    QString m_Caption;
    int32_t m_Alignment = 2;
    uint32_t m_HoverColor = 0xFF0000;
    uint32_t m_ForeColor = 0x80000012;
    uint32_t m_DownColor = 0xFF0000;
    uint32_t m_SkinDisabledText = 0x80000010;
    uint32_t m_SkinHighlight = 0x80000014;
    StdFont m_Font;
    int32_t m_OnDown = 10;
    int32_t m_OnUp = 4;
    int32_t m_OnHover = 5;
    uint32_t m_PictureBackColor = 0x8000000F;
    uint32_t m_MaskColor = 0x8000000F;
    int32_t m_Style = bsPlain;
    bool m_UseMaskColor = false;

    int16_t m_iPressed = 0;   // 1 while a left-button press that began here lasts
    bool m_bHover = false;
    HFONT m_hFont = 0;

    PictureBox pSkinPic{*this, "pSkinPic"};
    PictureBox pBtnPic{*this, "pBtnPic"};
    PictureBox pBtnPicHov{*this, "pBtnPicHov"};
    PictureBox pBtnPicDn{*this, "pBtnPicDn"};
    PictureBox pBtnPicDis{*this, "pBtnPicDis"};
};
