#include "core/main_window.h"

#include "core/lookup_maintenance.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "editors/lookup_list_window.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"

namespace {

const QString kTreeView = QStringLiteral("treeview");

} // namespace

// Each event reaches its handler through RunHandler. The lambdas capture this, which holds because
// the controls, the timer and the menus are members of the window.
void frmMain::WireFolderEvents()
{
    TV1.NodeClick = [this](Node& node) { RunHandler([&] { TV1_NodeClick(node); }); };
    TV1.Collapse = [this](Node& node) { RunHandler([&] { TV1_Collapse(node); }); };
    TV1.GotFocus = [this] { RunHandler([this] { TV1_GotFocus(); }); };
    TV1.KeyDown = [this](int& keyCode, int shift) { RunHandler([&] { TV1_KeyDown(keyCode, shift); }); };
    TV1.KeyUp = [this](int& keyCode, int shift) { RunHandler([&] { TV1_KeyUp(keyCode, shift); }); };
    TV1.MouseDown = [this](int button, int shift, float x, float y) {
        RunHandler([&] { TV1_MouseDown(button, shift, x, y); });
    };
    TV1.MouseUp = [this](int button, int shift, float x, float y) {
        RunHandler([&] { TV1_MouseUp(button, shift, x, y); });
    };
    tmrWait.Tick = [this] { RunHandler([this] { tmrWait_Timer(); }); };
    mnuReadRecordsFromFolder.Click = [this] { RunHandler([this] { mnuReadRecordsFromFolder_Click(); }); };
    mnuAddFolder.Click = [this] { RunHandler([this] { mnuAddFolder_Click(); }); };
    mnuRenameFolder.Click = [this] { RunHandler([this] { mnuRenameFolder_Click(); }); };
    mnuDeleteFolder.Click = [this] { RunHandler([this] { mnuDeleteFolder_Click(); }); };
    mnuHideFolder.Click = [this] { RunHandler([this] { mnuHideFolder_Click(); }); };
    mnuSearchCD2.Click = [this] { RunHandler([this] { mnuSearchCD2_Click(); }); };
    mnuTreeviewMaintenance.Click = [this] { RunHandler([this] { mnuTreeviewMaintenance_Click(); }); };
}

// Null when nothing is highlighted or selected, so callers ask for the folder's kind before they
// read its id or text.
Node* frmMain::FolderTarget() const
{
    return TV1.DropHighlight() ? TV1.DropHighlight() : TV1.SelectedItem();
}

void frmMain::TV1_NodeClick(Node& node)
{
    // TV1_MouseDown has set m_iTreeButton by now. Leaving here keeps gSelectedIndex on the listed
    // folder while the menu may act on another.
    if (m_iTreeButton == vbRightButton) {
        // Between a right press and its release: the release sets the items
        // again for the folder it acts on before the menu opens.
        const Node* selected = TV1.SelectedItem();
        mnuReadRecordsFromFolder.SetEnabled(true);
        mnuAddFolder.SetEnabled(true);
        if (selected && KindOfFolder(selected) != FolderKind::Root) {
            mnuDeleteFolder.SetEnabled(true);
            mnuRenameFolder.SetEnabled(true);
            // A folder directly under the root is a platform: it can be hidden, and delete is off
            // for it here.
            if (selected->Parent() && KindOfFolder(selected->Parent()) == FolderKind::Root) {
                mnuHideFolder.SetEnabled(true);
                mnuDeleteFolder.SetEnabled(false);
            }
        }
        return;
    }

    // While the list fills (or a title is open) the pointer is not the
    // arrow, and another folder must not start a fill inside this one.
    if (ShowsBusyPointer(*this)) {
        // The tree goes on showing the folder being listed.
        if (gSelectedIndex >= 1 && gSelectedIndex <= TV1.Nodes().Count())
            TV1.Nodes()(gSelectedIndex).SetSelected(true);
        return;
    }
    gSelectedIndex = node.Index();
    gSelectedKey = node.Key();
    tmrWait.SetEnabled(false);
    if (gSelectedKey == gLastKey)
        return;
    gLastKey = gSelectedKey;
    // The flag is used up by one fill: a mouse press sets it for its own selection, and later
    // moves by key wait again.
    if (m_bReadRecordsNow) {
        m_bReadRecordsNow = false;
        tmrWait_Timer();
    } else {
        // Off above and on here restarts the wait. With keys moving to three folders at 0, 200 and
        // 400 ms, only the third is listed, at 1200 ms.
        tmrWait.SetEnabled(true);
    }
}

void frmMain::tmrWait_Timer()
{
    // A fill already running lists the folder asked for later, at the next tick.
    if (ShowsBusyPointer(*this))
        return;
    // Stopped before the fill, so the timer does not fire again for this selection; the return
    // above leaves it running to try again.
    tmrWait.SetEnabled(false);
    FillTitleList(-1);
}

void frmMain::TV1_GotFocus()
{
    m_sActiveView = kTreeView;
}

void frmMain::TV1_Collapse(Node& node)
{
    (void)node;
    // Collapsing a branch moves the selection out of it without a click.
    if (Node* selected = TV1.SelectedItem(); selected && selected->Key() != gLastKey)
        TV1_NodeClick(*selected);
}

void frmMain::TV1_KeyDown(int& keyCode, int shift)
{
    (void)keyCode;
    (void)shift;
    m_bTreeKeyDown = true;
}

void frmMain::TV1_KeyUp(int& keyCode, int shift)
{
    (void)shift;
    if (!m_bTreeKeyDown)
        return;
    // Cleared before the command runs: a release that follows a dialog the command opened starts
    // nothing until the tree has seen another press.
    m_bTreeKeyDown = false;
    switch (keyCode) {
    case vbKeyInsert:
        mnuAddFolder_Click();
        break;
    case vbKeyDelete:
        mnuDeleteFolder_Click();
        if (Node* selected = TV1.SelectedItem(); selected && selected->Key() != gLastKey)
            TV1_NodeClick(*selected);
        break;
    case vbKeyF2:
        mnuRenameFolder_Click();
        break;
    case vbKeyF3:
        ShowSearchWindow();
        break;
    default:
        break;
    }
}

void frmMain::TV1_MouseDown(int button, int shift, float x, float y)
{
    (void)shift;
    (void)x;
    (void)y;
    m_iTreeButton = int16_t(button);
    if (button == vbRightButton) {
        mnuReadRecordsFromFolder.SetEnabled(false);
        mnuAddFolder.SetEnabled(false);
        mnuRenameFolder.SetEnabled(false);
        mnuDeleteFolder.SetEnabled(false);
        mnuHideFolder.SetEnabled(false);
    } else {
        m_bReadRecordsNow = true;
    }
}

void frmMain::TV1_MouseUp(int button, int shift, float x, float y)
{
    (void)shift;
    (void)x;
    (void)y;
    if (button != vbRightButton)
        return;
    SetTreeMenuItems(FolderTarget(), TV1.DropHighlight() != nullptr);
    ShowTreeviewContextMenu();

    // Must come before TV1_NodeClick, which would otherwise take its right-button branch and list
    // nothing.
    m_iTreeButton = 1;
    if (Node* selected = TV1.SelectedItem()) {
        gSelectedIndex = selected->Index();
        TV1_NodeClick(*selected);
    }
}

void frmMain::mnuReadRecordsFromFolder_Click()
{
    // Does not fill the list itself: ShowTreeviewContextMenu then selects the folder at
    // gSelectedIndex, and TV1_MouseUp passes it to TV1_NodeClick, which lists a changed folder at
    // once because of the flag.
    if (const Node* hit = TV1.DropHighlight()) {
        gSelectedIndex = hit->Index();
        m_bReadRecordsNow = true;
    }
}

void frmMain::mnuAddFolder_Click()
{
    if (!ModalCommandMayStart())
        return;
    // The lookup routine reports its own errors; anything else is reported here.
    RunHandler([this] {
        const Node* target = FolderTarget();
        LookupResult result;
        switch (KindOfFolder(target)) {
        case FolderKind::Root:
            result = MaintainPlatform(LookupAdd, 0, QString());
            break;
        case FolderKind::Platform:
        case FolderKind::Type:
            result = MaintainType(LookupAdd, FolderPlatformId(*target), QString());
            break;
        default:
            return;
        }
        if (!result.isEmpty())
            FillFolderTree(gSelectedIndex, gSelectedKey);
    });
}

void frmMain::mnuRenameFolder_Click()
{
    if (!ModalCommandMayStart())
        return;
    const Node* target = FolderTarget();
    LookupResult result;
    switch (KindOfFolder(target)) {
    case FolderKind::Type:
        result = MaintainType(LookupRename, FolderTypeId(*target), target->Text());
        break;
    case FolderKind::Platform:
        result = MaintainPlatform(LookupRename, FolderPlatformId(*target), target->Text());
        break;
    default:
        return;
    }
    if (!result.isEmpty())
        FillFolderTree(gSelectedIndex, gSelectedKey);
}

void frmMain::mnuDeleteFolder_Click()
{
    if (!ModalCommandMayStart())
        return;
    const Node* target = FolderTarget();
    LookupResult result;
    switch (KindOfFolder(target)) {
    case FolderKind::Type:
        result = MaintainType(LookupDelete, FolderTypeId(*target), target->Text());
        break;
    case FolderKind::Platform:
        result = MaintainPlatform(LookupDelete, FolderPlatformId(*target), target->Text());
        break;
    default:
        return;
    }
    if (!result.isEmpty())
        FillFolderTree(gSelectedIndex, gSelectedKey);
}

void frmMain::mnuHideFolder_Click()
{
    const Node* target = FolderTarget();
    if (KindOfFolder(target) == FolderKind::Platform)
        HidePlatform(FolderPlatformId(*target), target->Text());
}

void frmMain::HidePlatform(int32_t iIdPlatform, const QString& sName)
{
    if (!ModalCommandMayStart())
        return;
    if (MsgBox(QStringLiteral("Are you sure you want to hide this platform?\r\n\r\n") + sName,
               vbYesNoCancel + vbQuestion, QStringLiteral("Hide platform"))
        != vbYes)
        return;

    try {
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(
            QStringLiteral("select * from platform where idplatform = ") + QString::number(iIdPlatform),
            dao::dbOpenDynaset);
        rs->Edit();
        rs->Fields(QStringLiteral("visible")) = Variant(false);
        rs->Update();
        rs->Close();
    } catch (const RtError& e) {
        MsgBox(QString::number(e.number()) + QStringLiteral(": ") + e.description(), vbCritical,
               QStringLiteral("Hide platform"));
        return;
    }

    Node* folder = TV1.Nodes().Find(QStringLiteral("key") + QString::number(iIdPlatform));
    if (!folder)
        return;
    Node* selected = gSelectedIndex >= 1 && gSelectedIndex <= TV1.Nodes().Count() ? &TV1.Nodes()(gSelectedIndex)
                                                                                   : nullptr;
    // The selected folder goes with the platform when it is the platform's
    // folder or one of its types.
    for (const Node* n = selected; n; n = n->Parent())
        if (n == folder)
            selected = nullptr;
    TV1.Nodes().Remove(folder->Index());
    gSelectedIndex = selected ? selected->Index() : 0;
}

void frmMain::mnuSearchCD2_Click()
{
    ShowSearchWindow();
}

void frmMain::mnuTreeviewMaintenance_Click()
{
    if (!ModalCommandMayStart())
        return;
    const int32_t saved = gSelectedIndex;
    if (const Node* hit = TV1.DropHighlight())
        gSelectedIndex = hit->Index();
    Forms::Get<frmDatabase>().Show(vbModal);
    gSelectedIndex = saved;
    if (gTreeChanged)
        FillFolderTree(gSelectedIndex, QString());
    if (gListChanged) {
        gLastKey = QStringLiteral("forcechange");
        FillTitleList(-1);
    }
}
