#pragma once

#include <QString>

#include <cstdint>
#include <memory>

#include "kit/help_callback.h"
#include "kit/vsplitter.h"
#include "platform/controls/image_list.h"
#include "platform/controls/list_view.h"
#include "platform/controls/status_bar.h"
#include "platform/controls/toolbar.h"
#include "platform/controls/tree_view.h"
#include "platform/forms/form.h"
#include "platform/forms/frame.h"
#include "platform/forms/timer.h"
#include "platform/win/menu_item.h"

// The main window: the folder tree, the title list, the toolbar and the status
// bar. Its handlers are spread over files by theme: start-up and layout here,
// the views in views.cpp, the title and folder commands and the context menus
// in main_window_titles/folders/menus.cpp, the toolbar and the shut-down in
// main_window_toolbar/shutdown.cpp.
class frmMain : public Form {
public:
    frmMain();
    ~frmMain() override;

    Toolbar Toolbar1{*this, "Toolbar1"};
    TreeView TV1{*this, "TV1"};
    Frame Frame1{*this, "Frame1"};
    ListView ListView1{*this, "ListView1"};
    StatusBar StatusBar1{*this, "StatusBar1"};
    Timer tmrWait{*this, "tmrWait"};

    ImageList Imagelist16{"Imagelist16", 16, 16};
    ImageList ImagelistPlatformIcons16{"ImagelistPlatformIcons16", 16, 16};
    ImageList ImagelistToolbarIcons24{"ImagelistToolbarIcons24", 24, 24};

    // Receives the help text of each menu item the owner-drawn menus highlight.
    std::shared_ptr<HelpCallBack> HelpObj;

    // The next folder selection that changes the listed folder loads at once.
    bool bReadRecordsNow() const { return m_bReadRecordsNow; }
    void SetbReadRecordsNow(bool value) { m_bReadRecordsNow = value; }

    // ---- Title commands (main_window_titles.cpp) ----
    // The four commands on the selected title; the toolbar runs them too.
    void NewCD();
    void ViewCDProperties();
    void RenameCD(const QString& sOldTitle);
    void DeleteCD();
    // The lookup-list window, then the views as the change flags ask.
    void mnuListviewMaintenance_Click();

    void ListView1_GotFocus();
    void ListView1_ColumnClick(ColumnHeader& col);
    void ListView1_ItemClick(ListItem& item);
    void ListView1_DblClick();
    void ListView1_KeyDown(int& keyCode, int shift);
    void ListView1_KeyUp(int& keyCode, int shift);
    void ListView1_MouseUp(int button, int shift, float x, float y);
    void mnuViewProperties_Click();
    void mnuNewCD_Click();
    void mnuRenameCD_Click();
    void mnuDeleteCD_Click();
    void mnuSearchCD1_Click();
    // Connects the list's and its menu's events (the constructor calls it).
    void WireTitleEvents();
    // ---- end of title commands ----

    // ---- Folder commands (main_window_folders.cpp) ----
    // Selecting a folder: listed at once after a mouse press, else 800 ms
    // after the last move. Start-up calls it for the first folder.
    void TV1_NodeClick(Node& node);
    void tmrWait_Timer();

    void TV1_GotFocus();
    void TV1_Collapse(Node& node);
    void TV1_KeyDown(int& keyCode, int shift);
    void TV1_KeyUp(int& keyCode, int shift);
    void TV1_MouseDown(int button, int shift, float x, float y);
    void TV1_MouseUp(int button, int shift, float x, float y);
    void mnuReadRecordsFromFolder_Click();
    void mnuAddFolder_Click();
    void mnuRenameFolder_Click();
    void mnuDeleteFolder_Click();
    void mnuHideFolder_Click();
    void mnuSearchCD2_Click();
    void mnuTreeviewMaintenance_Click();
    // Connects the tree's, the timer's and the tree menu's events (the
    // constructor calls it).
    void WireFolderEvents();
    // ---- end of folder commands ----

    // ---- Context menus (main_window_menus.cpp) ----
    // Shown only as pop-ups; the captions carry the owner-drawn menu markup
    // (a bar, the help text, a bar, the caption; "-" a separator).
    Menu mnuListviewContext{hWnd(), "mnuListviewContext", "Invisible Listview contextmenu", false};
    Menu mnuViewProperties{mnuListviewContext, "mnuViewProperties", "|View properties|&View properties"};
    Menu mnuSeperator1{mnuListviewContext, "mnuSeperator1", "-"};
    Menu mnuNewCD{mnuListviewContext, "mnuNewCD", "|Add a new CD-title|&New CD-title"};
    Menu mnuRenameCD{mnuListviewContext, "mnuRenameCD", "|Rename the CD-title|Re&name"};
    Menu mnuDeleteCD{mnuListviewContext, "mnuDeleteCD", "|Delete the CD-title|&Delete"};
    Menu mnuSeperator2{mnuListviewContext, "mnuSeperator2", "-"};
    Menu mnuSearchCD1{mnuListviewContext, "mnuSearchCD1", "|Search for CD|&Search"};
    Menu mnuSeperator3{mnuListviewContext, "mnuSeperator3", "-"};
    Menu mnuListviewMaintenance{mnuListviewContext, "mnuListviewMaintenance", "|Maintenance|&Maintenance"};

    Menu mnuTreeviewContext{hWnd(), "mnuTreeviewContext", "Invisible Treeview Contextmenu", false};
    Menu mnuReadRecordsFromFolder{mnuTreeviewContext, "mnuReadRecordsFromFolder", "|Read records from folder|&Open"};
    Menu mnuSeperator4{mnuTreeviewContext, "mnuSeperator4", "-"};
    Menu mnuAddFolder{mnuTreeviewContext, "mnuAddFolder", "|Add a new folder|&New folder"};
    Menu mnuRenameFolder{mnuTreeviewContext, "mnuRenameFolder", "|Rename a folder|Re&name"};
    Menu mnuDeleteFolder{mnuTreeviewContext, "mnuDeleteFolder", "|Delete a folder|&Delete"};
    Menu mnuHideFolder{mnuTreeviewContext, "mnuHideFolder", "|Hide a folder|&Hide"};
    Menu mnuSeperator5{mnuTreeviewContext, "mnuSeperator5", "-"};
    Menu mnuSearchCD2{mnuTreeviewContext, "mnuSearchCD2", "|Search for CD|&Search"};
    Menu mnuSeperator6{mnuTreeviewContext, "mnuSeperator6", "-"};
    Menu mnuTreeviewMaintenance{mnuTreeviewContext, "mnuTreeviewMaintenance", "|Maintenance|&Maintenance"};

    // The list menu's row items follow whether the right-click hit a row.
    void SetListMenuItems(bool bRowHit);
    // The tree menu's items for the folder a right-click acts on.
    void SetTreeMenuItems(const Node* target, bool bFolderHit);
    // Shows the tree's menu at the pointer, then puts the selection back on
    // the folder at gSelectedIndex.
    void ShowTreeviewContextMenu();
    // ---- end of context menus ----

    // ---- Toolbar (main_window_toolbar.cpp) ----
    // Start-up's "Initializing button-bar": the fourteen buttons with their
    // pictures and tool tips; a button that cannot be added is left out.
    void SetUpToolbar();
    // Runs the command of a toolbar button, by its key.
    void Toolbar1_ButtonClick(Button& button);
    // Shows the search dialog modelessly, without an owner, loading it first.
    void ShowSearchWindow();
    // False while an update's download runs. The download runs inside the
    // toolbar's click, so a modal window or box opened above it would hold
    // it still until it closed: every command that opens one asks this first
    // and waits meanwhile (its button and menu items show disabled).
    static bool ModalCommandMayStart();
    // ---- end of toolbar ----

protected:
    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    void Form_Resize() override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void KeepTopOnScreen();
    void KeepInsideWorkArea();
    void Form_Unload(int& cancel) override;

private:
    // Start-up (main_window.cpp).
    void SecondCopyExit();
    void FilePhaseFailed(const QString& description);
    void OpenPhaseFailed(const QString& description);
    void AbortStartup();
    void LoadImageLists();

    bool m_bReadRecordsNow = false;
    int16_t m_iTreeButton = 1;
    bool m_bListKeyDown = false;
    bool m_bTreeKeyDown = true;
    QString m_sActiveView;
    // True while start-up itself closes the window (second copy, failure).
    bool m_bStartupClosing = false;
    // Set until the window manager's frame is known after the first showing.
    bool m_bFitWhenFramed = false;
    // Shares the window between the tree and the list; made on first use.
    std::unique_ptr<cVSplitter> m_Splitter;

    // ---- Title command state ----
    // Set by every item click; a double-click acts only after one.
    bool m_bItemClicked = false;
    // ---- end of title command state ----

    // ---- Folder command state ----
    // The folder a context-menu command or a key acts on: the right-clicked
    // one, else the selected one.
    Node* FolderTarget() const;
    void HidePlatform(int32_t iIdPlatform, const QString& sName);
    // ---- end of folder command state ----

    // ---- Toolbar and shut-down state ----
    // The live update after the download window's Update: checks the
    // updater, starts it and closes the window, or shows "Auto-Update".
    void UpdateHandOff();
    // A close asked for while the update runs; the hand-off closes instead of starting anything.
    bool m_bCloseAfterUpdate = false;
    // ---- end of toolbar and shut-down state ----
};
