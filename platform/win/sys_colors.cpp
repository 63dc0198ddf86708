#include "platform/win/sys_colors.h"

namespace {

// The classic scheme: grey faces, navy selection, white highlights.
constexpr COLORREF kPalette[COLOR_MAX_INDEX + 1] = {
    RGB(192, 192, 192),   // scroll bar
    RGB(0, 128, 128),     // desktop
    RGB(0, 0, 128),       // active caption
    RGB(128, 128, 128),   // inactive caption
    RGB(192, 192, 192),   // menu
    RGB(255, 255, 255),   // window
    RGB(0, 0, 0),         // window frame
    RGB(0, 0, 0),         // menu text
    RGB(0, 0, 0),         // window text
    RGB(255, 255, 255),   // caption text
    RGB(192, 192, 192),   // active border
    RGB(192, 192, 192),   // inactive border
    RGB(128, 128, 128),   // application workspace
    RGB(0, 0, 128),       // highlight
    RGB(255, 255, 255),   // highlight text
    RGB(192, 192, 192),   // button face
    RGB(128, 128, 128),   // button shadow
    RGB(128, 128, 128),   // grey text
    RGB(0, 0, 0),         // button text
    RGB(192, 192, 192),   // inactive caption text
    RGB(255, 255, 255),   // button highlight
    RGB(0, 0, 0),         // 3-D dark shadow
    RGB(223, 223, 223),   // 3-D light
    RGB(0, 0, 0),         // tooltip text
    RGB(255, 255, 225),   // tooltip background
    RGB(180, 180, 180),   // (unused slot)
    RGB(0, 0, 255),       // hot-tracked item
    RGB(16, 132, 208),    // active caption gradient
    RGB(181, 181, 181),   // inactive caption gradient
    RGB(0, 0, 128),       // menu highlight
    RGB(192, 192, 192),   // menu bar
};

}  // namespace

COLORREF GetSysColor(int index)
{
    if (index < 0 || index > COLOR_MAX_INDEX)
        return 0;
    return kPalette[index];
}

HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE palette, COLORREF* rgb)
{
    COLORREF out = 0;
    switch (color >> 24) {
    case 0x00:
    case 0x02:
        out = color & 0x00FFFFFF;
        break;
    case 0x80: {
        const OLE_COLOR index = color & 0x00FFFFFF;
        if (index > OLE_COLOR(COLOR_MAX_INDEX))
            return E_INVALIDARG;
        out = GetSysColor(int(index));
        break;
    }
    case 0x01:
        (void)palette;   // no palettes: an index cannot be resolved
        return E_INVALIDARG;
    default:
        return E_INVALIDARG;
    }
    if (rgb)
        *rgb = out;
    return S_OK;
}

COLORREF TranslateOleColor(OLE_COLOR color)
{
    COLORREF out = 0;
    return OleTranslateColor(color, 0, &out) == S_OK ? out : CLR_INVALID;
}
