/*
 * Checks how OLE colours and system colour indices turn into plain colours. One table sends each
 * value through both OleTranslateColor and TranslateOleColor, and the later tests probe the
 * palette just outside its ends and read brushes back from a MemoryDc.
 */
#include <gtest/gtest.h>

#include "gdi_test_support.h"

namespace {

TEST(GdiColors, OleColoursTranslateOrFail)
{
    struct Case {
        OLE_COLOR ole;
        bool ok;
        COLORREF rgb;
    };
    // A set top bit selects a system colour by index, so 0x8000000F is index 15. A high byte of 2
    // is dropped, so 0x02123456 gives 0x00123456, while high bytes 1 and 0x40 are refused.
    const Case cases[] = {
        {0x8000000F, true, GetSysColor(COLOR_BTNFACE)},
        {0x80000012, true, GetSysColor(COLOR_BTNTEXT)},
        {0x80000000 | COLOR_MAX_INDEX, true, GetSysColor(COLOR_MAX_INDEX)},
        {0x00FF00FF, true, 0x00FF00FF},
        {0x02123456, true, 0x00123456},
        {0x80000000 | (COLOR_MAX_INDEX + 1), false, 0},
        {0x80010005, false, 0},
        {0x01000003, false, 0},
        {0x40000000, false, 0},
        {0xFFFFFFFF, false, 0},
    };
    for (const Case& c : cases) {
        // This start value shows that a failed translation leaves the output untouched.
        COLORREF out = 0xABCDEF;
        const HRESULT hr = OleTranslateColor(c.ole, 0, &out);
        EXPECT_EQ(hr == S_OK, c.ok) << std::hex << c.ole;
        EXPECT_EQ(out, c.ok ? c.rgb : 0xABCDEF) << std::hex << c.ole;
        EXPECT_EQ(TranslateOleColor(c.ole), c.ok ? c.rgb : CLR_INVALID) << std::hex << c.ole;
    }
}

TEST(GdiColors, SystemColourIndicesOutsideThePaletteGiveBlack)
{
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(COLOR_MAX_INDEX + 1), 0u);
    // The skinned button's picture mask must never meet a system colour in its
    // OLE form: translated values have no high byte.
    for (int i = 0; i <= COLOR_MAX_INDEX; ++i)
        EXPECT_EQ(GetSysColor(i) >> 24, 0u) << i;
}

TEST(GdiColors, SystemBrushesPaintTheirColour)
{
    MemoryDc m(2, 1);
    for (int i : {COLOR_MENU, COLOR_HIGHLIGHT, COLOR_3DLIGHT, COLOR_BTNSHADOW}) {
        FillRect(m.dc(), RECT{0, 0, 2, 1}, GetSysColorBrush(i));
        EXPECT_EQ(m.At(1, 0), GetSysColor(i)) << i;
    }
}

}  // namespace
