#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/runtime/error.h"
#include "platform/runtime/variant.h"
#include "platform/win/gdi_types.h"
#include "platform/win/window.h"

class HelpCallBack;
class ImageList;

// The state the owner-drawn menu engine keeps: one WndCoolMenu per installed
// window, one CMyItemData per converted menu item, the records kept in a
// CMyItemDatas collection.

// An ordered collection of owned objects under text keys, with the runtime's
// collection errors: a key in use raises 457, a missing key 5, a position
// outside 1..Count 9.
template <class T>
class KeyedObjects {
public:
    T& Add(const QString& key, std::unique_ptr<T> object)
    {
        if (byKey_.contains(key))
            Raise(rterr::KeyAlreadyAssociated);
        T& added = *object;
        order_.emplace_back(key, std::move(object));
        byKey_.insert(key, &added);
        return added;
    }
    // nullptr when there is none.
    T* Find(const QString& key) const { return byKey_.value(key, nullptr); }
    T* At(int position) const
    {
        return position >= 1 && position <= Count() ? order_[size_t(position - 1)].second.get() : nullptr;
    }
    T& Get(const QString& key) const
    {
        T* found = Find(key);
        if (!found)
            Raise(rterr::InvalidProcedureCall);
        return *found;
    }
    void Remove(const QString& key)
    {
        if (!byKey_.contains(key))
            Raise(rterr::InvalidProcedureCall);
        for (auto it = order_.begin(); it != order_.end(); ++it) {
            if (it->first == key) {
                eraseAt(it);
                return;
            }
        }
    }
    void Remove(int position)
    {
        if (position < 1 || position > Count())
            Raise(rterr::SubscriptOutOfRange);
        eraseAt(order_.begin() + (position - 1));
    }
    int Count() const { return int(order_.size()); }
    bool Contains(const QString& key) const { return byKey_.contains(key); }

    // Walks the objects in the order they were added.
    auto begin() const { return order_.begin(); }
    auto end() const { return order_.end(); }

private:
    using Entry = std::pair<QString, std::unique_ptr<T>>;
    void eraseAt(typename std::vector<Entry>::iterator it)
    {
        // Taken out of the collection before it goes, so that its clean-up
        // never sees itself still listed.
        std::unique_ptr<T> gone = std::move(it->second);
        byKey_.remove(it->first);
        order_.erase(it);
    }
    std::vector<Entry> order_;
    QHash<QString, T*> byKey_;
};

// The record of one converted menu item.
class CMyItemData {
public:
    bool bTrueSub() const { return bTrueSub_; }
    void SetbTrueSub(bool vData) { bTrueSub_ = vData; }
    const QString& sMenuHelp() const { return sMenuHelp_; }
    void SetsMenuHelp(const QString& vData) { sMenuHelp_ = vData; }
    bool bAsMark() const { return bAsMark_; }
    void SetbAsMark(bool vData) { bAsMark_ = vData; }
    bool bAsCheck() const { return bAsCheck_; }
    void SetbAsCheck(bool vData) { bAsCheck_ = vData; }
    bool bMainMenu() const { return bMainMenu_; }
    void SetbMainMenu(bool vData) { bMainMenu_ = vData; }
    int16_t iButton() const { return iButton_; }
    void SetiButton(int16_t vData) { iButton_ = vData; }
    int32_t fType() const { return fType_; }
    void SetfType(int32_t vData) { fType_ = vData; }
    const QString& sMenuText() const { return sMenuText_; }
    void SetsMenuText(const QString& vData) { sMenuText_ = vData; }

private:
    QString sMenuText_;
    int32_t fType_ = 0;
    int16_t iButton_ = 0;
    bool bMainMenu_ = false;
    bool bAsCheck_ = false;
    bool bAsMark_ = false;
    QString sMenuHelp_;
    bool bTrueSub_ = false;
};

// The item records of every converted item, under their item numbers.
class CMyItemDatas {
public:
    // A new record under the key; a key in use raises 457.
    CMyItemData& Add(const QString& sKey);
    // The record under a text key, or at a 1-based position for a number;
    // nullptr when there is none (no error).
    CMyItemData* Item(const Variant& vntIndexKey) const;
    int32_t Count() const { return records_.Count(); }
    // A key or position that is not there raises the collection's error.
    void Remove(const Variant& vntIndexKey);

    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

private:
    KeyedObjects<CMyItemData> records_;
};

// The state of one window the engine is installed on.
class WndCoolMenu {
public:
    WndCoolMenu();
    ~WndCoolMenu();
    WndCoolMenu(const WndCoolMenu&) = delete;
    WndCoolMenu& operator=(const WndCoolMenu&) = delete;

    HWND hWnd() const { return hWnd_; }
    void SethWnd(HWND value) { hWnd_ = value; }
    // The procedure the subclassing replaced.
    const WNDPROC& PrevProc() const { return PrevProc_; }
    void SetPrevProc(WNDPROC value) { PrevProc_ = std::move(value); }

    // The pop-up menus registered for restoring, in the order they came.
    int32_t CountMenuHeads() const { return int32_t(menuHeads_.size()) - 1; }
    void AddMenuHead(intptr_t hMenu);
    // 0 above the last one.
    intptr_t GetMenuHead(int32_t HeadIndex) const;

    ImageList* ilHandle() const { return ilHandle_; }
    void SetilHandle(ImageList* value) { ilHandle_ = value; }
    const std::shared_ptr<HelpCallBack>& HelpObj() const { return HelpObj_; }
    void SetHelpObj(std::shared_ptr<HelpCallBack> value) { HelpObj_ = std::move(value); }

    bool ComplexChecks() const { return ComplexChecks_; }
    void SetComplexChecks(bool value) { ComplexChecks_ = value; }
    // Stored only: disabled items are embossed whatever it holds.
    bool ColorEmbossed() const { return ColorEmbossed_; }
    void SetColorEmbossed(bool value) { ColorEmbossed_ = value; }
    bool RightToLeft() const { return RightToLeft_; }
    void SetRightToLeft(bool value) { RightToLeft_ = value; }
    COLORREF SelectColor() const { return SelectColor_; }
    void SetSelectColor(COLORREF value) { SelectColor_ = value; }
    bool FullSelect() const { return FullSelect_; }
    void SetFullSelect(bool value) { FullSelect_ = value; }
    // The writers rebuild the window's item font, so the window must be
    // installed already.
    int32_t FontSize() const { return FontSize_; }
    void SetFontSize(int32_t value);
    COLORREF ForeColor() const { return ForeColor_; }
    void SetForeColor(COLORREF value) { ForeColor_ = value; }
    const QString& FontName() const { return FontName_; }
    void SetFontName(const QString& value);
    // The font building takes the face of the window's context without a rebuild.
    void StoreFontName(const QString& value) { FontName_ = value; }
    // Held as a number, read and written as its decimal text: -1 nothing
    // framed, -2 a pop-up open, else the framed menu-bar item's position.
    QString MainPopedIndex() const { return QString::number(MainPopedIndex_); }
    void SetMainPopedIndex(const QString& value);
    HFONT MenuFont() const { return MenuFont_; }
    void SetMenuFont(HFONT value) { MenuFont_ = value; }
    HFONT MenuFontSep() const { return MenuFontSep_; }
    void SetMenuFontSep(HFONT value) { MenuFontSep_ = value; }
    int32_t SCMainMenu() const { return SCMainMenu_; }
    void SetSCMainMenu(int32_t value) { SCMainMenu_ = value; }

private:
    WNDPROC PrevProc_;
    HWND hWnd_ = 0;
    int32_t SCMainMenu_ = 0;
    std::vector<intptr_t> menuHeads_{0};   // the last one is always an empty slot
    ImageList* ilHandle_ = nullptr;
    std::shared_ptr<HelpCallBack> HelpObj_;
    HFONT MenuFont_ = 0;
    HFONT MenuFontSep_ = 0;
    QString FontName_;
    int32_t FontSize_ = 8;
    COLORREF ForeColor_ = 0;
    bool ColorEmbossed_ = true;
    bool RightToLeft_ = false;
    bool FullSelect_ = true;
    COLORREF SelectColor_ = 0;
    bool ComplexChecks_ = true;
    int16_t MainPopedIndex_ = -1;
};
