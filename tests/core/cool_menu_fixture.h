#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "core/main_window.h"
#include "kit/cool_menu.h"
#include "kit/cool_menu_engine.h"
#include "kit/help_callback.h"
#include "platform/controls/image_list.h"
#include "platform/forms/form.h"
#include "platform/win/gdi.h"
#include "platform/win/menu_item.h"
#include "platform/win/menu_popup.h"
#include "platform/win/window_api.h"
#include "resources/resource_index.h"
#include "support/menu_keys.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

// The colour of image i (1-based) of the test image list: solid, and unlike
// every system colour.
inline COLORREF ImageColor(int i) { return RGB(40 + i * 9, 170 - i * 3, 20 + i * 5); }

// The main window's own two context menus and image list (not loaded: no
// start-up runs), the image list filled with solid pictures under the main
// window's tags, and menus of its own for the markup's other forms. Every
// entry's click is recorded instead of running its command.
class frmMenuTest : public frmMain {
public:
    frmMenuTest()
    {
        int i = 0;
        for (const res::ListImage& e : res::kImagelist16) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            const COLORREF c = ImageColor(++i);
            picture.fill(QColor(GetRValue(c), GetGValue(c), GetBValue(c)));
            Imagelist16.Images().Add(0, QStringLiteral("k%1").arg(i), picture).SetTag(QString::fromLatin1(e.tag));
        }
        for (Menu* top : {&mnuListviewContext, &mnuTreeviewContext, &mnuMarkup, &mnuTools, &mnuKeys, &mnuBroken})
            for (Menu* entry : top->entries())
                entry->Click = [this, entry]() { clicks.push_back(entry->Name()); };
        widget()->show();
    }

    std::vector<QString> clicks;

    Menu mnuMarkup{hWnd(), "mnuMarkup", "Invisible markup menu", false};
    Menu mnuHidden{mnuMarkup, "mnuHidden", "#|Show hidden|&Hidden"};
    Menu mnuBullet{mnuMarkup, "mnuBullet", "*Bullet"};
    Menu mnuDot{mnuMarkup, "mnuDot", "*|No picture|&Dot"};
    Menu mnuBarsKept{mnuMarkup, "mnuBarsKept", "#||Bars kept"};
    Menu mnuRecent{mnuMarkup, "mnuRecent", "&1 First.cdb"};
    Menu mnuTitled{mnuMarkup, "mnuTitled", "-Tracks"};
    Menu mnuMarkerPart{mnuMarkup, "mnuMarkerPart", "#x|Help text|Marker part"};
    Menu mnuPlain{mnuMarkup, "mnuPlain", "Plain"};
    Menu mnuErase{mnuMarkup, "mnuErase", "|Delete|&Erase"};
    Menu mnuRename{mnuMarkup, "mnuRename", "|Rename a folder|Re&name"};
    Menu mnuFind{mnuMarkup, "mnuFind", "|Search for CD|&Find\tF3"};

    Menu mnuTools{hWnd(), "mnuTools", "Invisible tools menu", false};
    Menu mnuMore{mnuTools, "mnuMore", "|Maintenance|&More"};
    Menu mnuDeep{mnuMore, "mnuDeep", "|Add a new folder|&Deep"};
    Menu mnuAfter{mnuTools, "mnuAfter", "|View properties|&After"};

    Menu mnuKeys{hWnd(), "mnuKeys", "Invisible keys menu", false};
    Menu mnuKeySearch{mnuKeys, "mnuKeySearch", "|Search for CD|&Search"};
    Menu mnuKeySeparator{mnuKeys, "mnuKeySeparator", "-"};
    Menu mnuKeySave{mnuKeys, "mnuKeySave", "|Save the list|&Save"};
    Menu mnuKeyDelete{mnuKeys, "mnuKeyDelete", "|Delete the CD-title|&Delete"};
    Menu mnuKeyRename{mnuKeys, "mnuKeyRename", "|Rename the CD-title|Re&name"};

    Menu mnuBroken{hWnd(), "mnuBroken", "Invisible broken menu", false};
    Menu mnuBrokenFirst{mnuBroken, "mnuBrokenFirst", "|Help one|&First"};
    Menu mnuBrokenBar{mnuBroken, "mnuBrokenBar", "|Broken caption"};
    Menu mnuBrokenThird{mnuBroken, "mnuBrokenThird", "|Help three|&Third"};
};

// The menu-bar items of the test window: one per top-level menu (the main
// window's two and the test's four).
constexpr int kBarItems = 6;

class CoolMenuTest : public ::testing::Test {
protected:
    void SetUp() override { form = std::make_unique<frmMenuTest>(); }
    void TearDown() override
    {
        EndMenu();
        ResumeNext([this]() { RemoveCoolMenu(form->hWnd()); });
        form.reset();
    }

    void Install(std::shared_ptr<HelpCallBack> help = {})
    {
        ASSERT_TRUE(InstallCoolMenu(form->hWnd(), std::move(help), &form->Imagelist16));
    }
    WndCoolMenu& State() { return mCoolMenu::WindowState(form->hWnd()); }

    // Shows the menu as the main window does and runs the script once the
    // pop-up is up; the loop is ended afterwards should the script leave it
    // open, so that no test can hang.
    UINT Run(Menu& menu, const std::function<void(QWidget*)>& script)
    {
        QTimer run;
        run.setSingleShot(true);
        QObject::connect(&run, &QTimer::timeout, [&script]() {
            if (QWidget* popup = ActivePopupMenuWidget())
                script(popup);
            EndMenu();
        });
        run.start(0);
        return PopupMenu(form->hWnd(), menu, 40, 40);
    }

    // Key presses as PressMenuKey reads them, while a pop-up is open.
    static void Keys(QWidget* popup, const QString& script)
    {
        for (QChar c : script) {
            if (!popup)
                return;
            PressMenuKey(popup, c);
            popup = ActivePopupMenuWidget();
        }
    }

    // The item record of an entry as the menu holds it now.
    static MENUITEMINFO Record(const Menu& entry)
    {
        MENUITEMINFO info;
        info.fMask = MIIM_STATE | MIIM_TYPE | MIIM_DATA | MIIM_ID | MIIM_SUBMENU;
        GetMenuItemInfo(entry.parentMenu(), entry.id(), false, &info);
        return info;
    }
    // The engine's record of a converted entry, or nullptr.
    static CMyItemData* ItemData(const Menu& entry)
    {
        const uint32_t number = Record(entry).dwItemData;
        if (!number || !mCoolMenu::Engine().items)
            return nullptr;
        return mCoolMenu::Engine().items->Item(QString::number(number));
    }

    std::unique_ptr<frmMenuTest> form;
};
