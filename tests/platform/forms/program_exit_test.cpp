#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/forms/form.h"
#include "platform/win/menu_item.h"

namespace {

// A window with a menu bar and a context menu, as the main window has.
class frmWithMenus : public Form {
public:
    Menu mnuFile{hWnd(), "mnuFile", "&File"};
    Menu mnuOpen{mnuFile, "mnuOpen", "&Open"};
    Menu mnuContext{hWnd(), "mnuContext", "Context", false};
    Menu mnuRename{mnuContext, "mnuRename", "Re&name"};
};

// A process that ends through exit() with its windows still loaded: the
// forms left over are deleted while the program's static objects go away,
// and their menus must still find the menu tables.
TEST(ProgramExit, ExitWithLoadedWindowsEndsCleanly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Forms::Get<frmWithMenus>();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
