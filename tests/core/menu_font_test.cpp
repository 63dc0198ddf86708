// The owner-drawn menus' fonts on the main window.

#include "cool_menu_fixture.h"

#include "kit/menu_state.h"

namespace {

using MenuFontTest = CoolMenuTest;

TEST_F(MenuFontTest, ItemFontFollowsTheWindowOrTheChosenFace)
{
    Install();
    // Without a face of its own the window's context gives face, cell height
    // and weight, and the face is kept.
    const HFONT fromWindow = mCoolMenu::GetMenuFont(form->hWnd(), false);
    const HDC dc = GetDC(form->hWnd());
    const QString face = GetTextFace(dc);
    TEXTMETRIC tm;
    GetTextMetrics(dc, tm);
    ReleaseDC(form->hWnd(), dc);
    LOGFONT lf;
    ASSERT_GT(GetObject(fromWindow, lf), 0);
    EXPECT_EQ(lf.lfFaceName, face);
    EXPECT_EQ(lf.lfHeight, tm.tmHeight);
    EXPECT_EQ(lf.lfWeight, tm.tmWeight);
    EXPECT_EQ(State().FontName(), face);
    EXPECT_EQ(State().ForeColor(), 0u);   // the context's text colour is black
    EXPECT_EQ(mCoolMenu::GetMenuFont(form->hWnd(), false), fromWindow);

    // A point size and a face of its own rebuild it; the old font goes.
    State().SetFontSize(12);
    State().SetFontName("DejaVu Serif");
    const HFONT chosen = State().MenuFont();
    ASSERT_GT(GetObject(chosen, lf), 0);
    EXPECT_EQ(lf.lfFaceName, "DejaVu Serif");
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
    EXPECT_EQ(GetObjectType(fromWindow), 0);

    LOGFONT sep;
    ASSERT_GT(GetObject(mCoolMenu::GetMenuFontSep(form->hWnd()), sep), 0);
    EXPECT_EQ(sep.lfFaceName, "Small Fonts");
    EXPECT_EQ(sep.lfHeight, 11);

    // The writers need an installed window.
    WndCoolMenu loose;
    EXPECT_NE(ResumeNext([&]() { loose.SetFontName("DejaVu Sans"); }), 0);
}

}  // namespace
