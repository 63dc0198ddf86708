/*
 * Enables or greys the entries of the list's and the tree's context menus according to what they
 * would act on, and opens the tree's menu.
 */
#include "core/main_window.h"

#include "core/shared_state.h"
#include "core/views.h"

void frmMain::SetListMenuItems(bool bRowHit)
{
    mnuViewProperties.SetEnabled(bRowHit);
    mnuRenameCD.SetEnabled(bRowHit);
    mnuDeleteCD.SetEnabled(bRowHit);
}

void frmMain::SetTreeMenuItems(const Node* target, bool bFolderHit)
{
    const FolderKind kind = KindOfFolder(target);
    const bool folder = kind == FolderKind::Root || kind == FolderKind::Platform || kind == FolderKind::Type;
    const bool entry = kind == FolderKind::Platform || kind == FolderKind::Type;
    mnuReadRecordsFromFolder.SetEnabled(folder);
    mnuAddFolder.SetEnabled(folder);
    mnuRenameFolder.SetEnabled(entry);
    mnuDeleteFolder.SetEnabled(entry);
    mnuHideFolder.SetEnabled(kind == FolderKind::Platform);
    mnuSearchCD2.SetEnabled(!bFolderHit);
}

void frmMain::ShowTreeviewContextMenu()
{
    PopupMenu(hWnd(), mnuTreeviewContext);
    // Nodes are counted from 1, so with 5 nodes 1 to 5 pass; 0, or an index left over from a
    // longer tree, selects nothing.
    if (gSelectedIndex >= 1 && gSelectedIndex <= TV1.Nodes().Count())
        TV1.Nodes()(gSelectedIndex).SetSelected(true);
}
