#include "core/main_window.h"

#include "core/shared_state.h"
#include "core/views.h"

// The items whose command opens a modal window or box show disabled while
// such commands wait (ModalCommandMayStart).
void frmMain::SetListMenuItems(bool bRowHit)
{
    const bool modal = ModalCommandMayStart();
    mnuViewProperties.SetEnabled(bRowHit && modal);
    mnuNewCD.SetEnabled(modal);
    mnuRenameCD.SetEnabled(bRowHit && modal);
    mnuDeleteCD.SetEnabled(bRowHit && modal);
    mnuListviewMaintenance.SetEnabled(modal);
}

void frmMain::SetTreeMenuItems(const Node* target, bool bFolderHit)
{
    const FolderKind kind = KindOfFolder(target);
    const bool folder = kind == FolderKind::Root || kind == FolderKind::Platform || kind == FolderKind::Type;
    const bool entry = kind == FolderKind::Platform || kind == FolderKind::Type;
    const bool modal = ModalCommandMayStart();
    mnuReadRecordsFromFolder.SetEnabled(folder);
    mnuAddFolder.SetEnabled(folder && modal);
    mnuRenameFolder.SetEnabled(entry && modal);
    mnuDeleteFolder.SetEnabled(entry && modal);
    mnuHideFolder.SetEnabled(kind == FolderKind::Platform && modal);
    mnuSearchCD2.SetEnabled(!bFolderHit);
    mnuTreeviewMaintenance.SetEnabled(modal);
}

void frmMain::ShowTreeviewContextMenu()
{
    PopupMenu(hWnd(), mnuTreeviewContext);
    // Nodes are counted from 1, so with 5 nodes 1 to 5 pass; 0, or an index left over from a
    // longer tree, selects nothing.
    if (gSelectedIndex >= 1 && gSelectedIndex <= TV1.Nodes().Count())
        TV1.Nodes()(gSelectedIndex).SetSelected(true);
}
