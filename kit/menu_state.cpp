/*
 * Implements the keyed collection of item records and the parts of a window's state that need more
 * than storing. Writing the font size or name also calls mCoolMenu::GetMenuFont with hWnd_, so the
 * handle has to be set first.
 */
#include "kit/menu_state.h"

#include "kit/cool_menu_engine.h"
#include "kit/help_callback.h"
#include "platform/win/gdi_objects.h"

CMyItemData& CMyItemDatas::Add(const QString& sKey)
{
    return records_.Add(sKey, std::make_unique<CMyItemData>());
}

CMyItemData* CMyItemDatas::Item(const Variant& vntIndexKey) const
{
    // A text is a key even when it holds digits; other values become a 1-based position, and an
    // error in that conversion leaves nullptr.
    if (vntIndexKey.isText())
        return records_.Find(vntIndexKey.toString());
    CMyItemData* found = nullptr;
    ResumeNext([&]() { found = records_.At(CLng(vntIndexKey)); });
    return found;
}

void CMyItemDatas::Remove(const Variant& vntIndexKey)
{
    if (vntIndexKey.isText())
        records_.Remove(vntIndexKey.toString());
    else
        records_.Remove(int(CLng(vntIndexKey)));
}

WndCoolMenu::WndCoolMenu() = default;

WndCoolMenu::~WndCoolMenu()
{
    if (MenuFont_)
        DeleteObject(MenuFont_);
    if (MenuFontSep_)
        DeleteObject(MenuFontSep_);
    ilHandle_ = nullptr;
    HelpObj_.reset();
}

void WndCoolMenu::AddMenuHead(intptr_t hMenu)
{
    for (intptr_t head : menuHeads_)
        if (head == hMenu)
            return;
    // The empty last slot takes the handle and a new one follows: {0} becomes {5, 0}, a count of
    // 1.
    menuHeads_.back() = hMenu;
    menuHeads_.push_back(0);
}

intptr_t WndCoolMenu::GetMenuHead(int32_t HeadIndex) const
{
    if (HeadIndex < 0)
        Raise(rterr::SubscriptOutOfRange);
    return HeadIndex < int32_t(menuHeads_.size()) ? menuHeads_[size_t(HeadIndex)] : 0;
}

void WndCoolMenu::SetFontSize(int32_t value)
{
    FontSize_ = value;
    mCoolMenu::GetMenuFont(hWnd_, true);
}

void WndCoolMenu::SetFontName(const QString& value)
{
    FontName_ = value;
    mCoolMenu::GetMenuFont(hWnd_, true);
}

void WndCoolMenu::SetMainPopedIndex(const QString& value)
{
    MainPopedIndex_ = CInt(Variant(value));
}
