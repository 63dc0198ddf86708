#include "core/main_window.h"

#include "core/search_dialog.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "editors/lookup_list_window.h"
#include "editors/title_editor.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/events.h"
#include "platform/runtime/strings.h"

namespace {

const QString kListView = QStringLiteral("listview");

int32_t IdOfTag(const QString& tag)
{
    // Text that is not a number, an empty tag included, gives 0.
    return tag.toInt();
}

// The pointer doubles as the busy flag: it shows the hourglass while the
// editor is open on a title, and goes back to the arrow however it closes.
class BusyPointer {
public:
    explicit BusyPointer(Form& f) : f_(f) { f_.SetMousePointer(vbHourglass); }
    ~BusyPointer() { f_.SetMousePointer(vbArrow); }
    // A copy would put the arrow back at its own end, while the original still stands for an open
    // editor.
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Form& f_;
};

} // namespace

void frmMain::WireTitleEvents()
{
    // The item count shows in the status bar's second panel.
    while (StatusBar1.Panels().Count() < 2)
        StatusBar1.Panels().Add();
    ListView1.GotFocus = [this] { RunHandler([this] { ListView1_GotFocus(); }); };
    ListView1.ColumnClick = [this](ColumnHeader& col) { RunHandler([&] { ListView1_ColumnClick(col); }); };
    ListView1.ItemClick = [this](ListItem& item) { RunHandler([&] { ListView1_ItemClick(item); }); };
    ListView1.DblClick = [this] { RunHandler([this] { ListView1_DblClick(); }); };
    ListView1.KeyDown = [this](int& keyCode, int shift) { RunHandler([&] { ListView1_KeyDown(keyCode, shift); }); };
    ListView1.KeyUp = [this](int& keyCode, int shift) { RunHandler([&] { ListView1_KeyUp(keyCode, shift); }); };
    ListView1.MouseUp = [this](int button, int shift, float x, float y) {
        RunHandler([&] { ListView1_MouseUp(button, shift, x, y); });
    };
    mnuViewProperties.Click = [this] { RunHandler([this] { mnuViewProperties_Click(); }); };
    mnuNewCD.Click = [this] { RunHandler([this] { mnuNewCD_Click(); }); };
    mnuRenameCD.Click = [this] { RunHandler([this] { mnuRenameCD_Click(); }); };
    mnuDeleteCD.Click = [this] { RunHandler([this] { mnuDeleteCD_Click(); }); };
    mnuSearchCD1.Click = [this] { RunHandler([this] { mnuSearchCD1_Click(); }); };
    mnuListviewMaintenance.Click = [this] { RunHandler([this] { mnuListviewMaintenance_Click(); }); };
}

void frmMain::NewCD()
{
    try {
        if (MousePointer() != vbArrow || !ModalCommandMayStart())
            return;
        gAddingTitle = true;
        gEditingTitle = false;
        Forms::Get<frmEdit>().Show(vbModal);
    } catch (const RtError& e) {
        MsgBox(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description(),
               vbCritical, QStringLiteral("Error!"));
    }
}

void frmMain::ViewCDProperties()
{
    if (MousePointer() != vbArrow || !ModalCommandMayStart())
        return;
    const ListItem* current = ListView1.SelectedItem();
    if (ListView1.ListItems().Count() < 1 || m_sActiveView != kListView || !current || !current->Selected())
        return;
    BusyPointer busy(*this);
    gEditingTitle = true;
    gAddingTitle = false;
    Forms::Get<frmEdit>().Show(vbModal);
}

void frmMain::RenameCD(const QString& sOldTitle)
{
    if (!ModalCommandMayStart())
        return;
    const QString prompt = QStringLiteral("Please enter a new title for CD ") + sOldTitle + QLatin1Char('\r')
        + QStringLiteral("(Max.Length = ") + QString::number(gMaxLenTitle) + QStringLiteral(")");
    const QString newTitle =
        ::Left(Trim(InputBox(prompt, QStringLiteral("Rename CD-title"), sOldTitle)), int(gMaxLenTitle));
    if (newTitle.isEmpty() || newTitle == sOldTitle)
        return;

    try {
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(
            QStringLiteral("select * from title where idcd = ") + QString::number(gCurrentTitleId), dao::dbOpenDynaset);
        rs->Edit();
        rs->Fields(QStringLiteral("nmcd")) = Variant(newTitle);
        rs->Update();
        rs->Close();
    } catch (const RtError& e) {
        MsgBox(QString::number(e.number()) + QStringLiteral(": ") + e.description(), vbOKOnly,
               QStringLiteral("Error renaming CD-title to ") + newTitle);
        return;
    }
    if (ListItem* current = ListView1.SelectedItem())
        current->SetText(newTitle);
}

void frmMain::DeleteCD()
{
    if (MousePointer() != vbArrow || !ModalCommandMayStart())
        return;
    ListItem* current = ListView1.SelectedItem();
    const QString text = current ? current->Text() : QString();
    try {
        if (m_sActiveView == kListView && ListView1.ListItems().Count() >= 1 && current && current->Selected()) {
            if (MsgBox(QStringLiteral("Are you sure you want to delete ") + text + QStringLiteral("?"),
                       vbYesNoCancel + vbQuestion, QStringLiteral("Confirm CD delete"))
                == vbYes) {
                gCurrentTitleId = IdOfTag(current->Key().mid(2));
                const QString id = QString::number(gCurrentTitleId);
                // The title and its track rows go together or not at all.
                {
                    dao::Transaction change(*gDatabase);
                    gDatabase->Execute(QStringLiteral("delete from tracks where idcd = ") + id);
                    gDatabase->Execute(QStringLiteral("DELETE from title where idcd = ") + id);
                    change.Commit();
                }
                ListView1.ListItems().Remove(current->Index());
                ListView1.SetFocus();
            }
        }
        if (gTitles)
            gTitles->Requery();
    } catch (const RtError& e) {
        MsgBox(e.description(), vbCritical, QStringLiteral("Error occured when trying to delete ") + text);
    }
}

void frmMain::mnuListviewMaintenance_Click()
{
    if (!ModalCommandMayStart())
        return;
    Forms::Get<frmDatabase>().Show(vbModal);
    RefreshViews();
    // The reload leaves nothing focused; the list's keys work at once again.
    ResumeNext([this] { ListView1.SetFocus(); });
}

void frmMain::ListView1_GotFocus()
{
    m_sActiveView = kListView;
    const ListItem* current = ListView1.SelectedItem();
    if (ListView1.ListItems().Count() >= 1 && current && current->Selected())
        gCurrentTitleId = IdOfTag(current->Tag());
}

void frmMain::ListView1_ColumnClick(ColumnHeader& col)
{
    // Headers count from 1 and sort keys from 0, so the third header sorts by key 2.
    const int column = col.Index() - 1;
    ListView& lv = ListView1;
    if (!lv.Sorted()) {
        lv.SetSortKey(column);
        lv.SetSorted(true);
    } else if (lv.SortKey() == column) {
        // Another click on the sorted column turns the order round: ascending, descending,
        // ascending again.
        lv.SetSortOrder(lv.SortOrder() == lvwDescending ? lvwAscending : lvwDescending);
    } else {
        // One sort for the new column, not one per setting.
        lv.SetSorted(false);
        lv.SetSortKey(column);
        lv.SetSortOrder(lvwAscending);
        lv.SetSorted(true);
    }
}

void frmMain::ListView1_ItemClick(ListItem& item)
{
    // One click on an item permits one opening; ListView1_DblClick uses the flag up.
    m_bItemClicked = true;
    const ListItem* current = ListView1.SelectedItem();
    gCurrentTitleId = IdOfTag(current ? current->Tag() : item.Tag());
    DoEvents();
    // With hover selection a single click opens the title, and the flag set above lets the call
    // through.
    if (ListView1.HoverSelection())
        ListView1_DblClick();
}

void frmMain::ListView1_DblClick()
{
    // Without an item click since the last opening, a double click does nothing.
    if (!m_bItemClicked)
        return;
    m_bItemClicked = false;
    ViewCDProperties();
}

void frmMain::ListView1_KeyDown(int& keyCode, int shift)
{
    (void)keyCode;
    (void)shift;
    m_bListKeyDown = true;
}

void frmMain::ListView1_KeyUp(int& keyCode, int shift)
{
    (void)shift;
    // Acts only on a key that also went down in the list. A Return that closes a dialog may be
    // released over the list, and would otherwise open the editor.
    if (!m_bListKeyDown)
        return;
    // Cleared before the command runs, since a modal window handles further events before the call
    // returns.
    m_bListKeyDown = false;
    switch (keyCode) {
    case vbKeyReturn:
        ViewCDProperties();
        break;
    case vbKeyInsert:
        NewCD();
        break;
    case vbKeyDelete:
        DeleteCD();
        break;
    case vbKeyF2:
        // Goes through the menu's handler, which checks the pointer and fetches the old title for
        // RenameCD.
        mnuRenameCD_Click();
        break;
    case vbKeyF3:
        Forms::Get<frmFind>().Show(vbModeless);
        break;
    default:
        break;
    }
}

void frmMain::ListView1_MouseUp(int button, int shift, float x, float y)
{
    (void)shift;
    if (button != vbRightButton)
        return;
    const bool hit = ListView1.HitTest(x, y) != nullptr;
    SetListMenuItems(hit);
    if (!hit) {
        ListItem* current = ListView1.SelectedItem();
        // A right click on empty space drops the selection, so that view and delete find no title
        // to act on while the menu is open.
        if (ListView1.ListItems().Count() >= 1 && current && current->Selected())
            current->SetSelected(false);
        DoEvents();
    }
    PopupMenu(hWnd(), mnuListviewContext);
}

void frmMain::mnuViewProperties_Click()
{
    ViewCDProperties();
}

void frmMain::mnuNewCD_Click()
{
    NewCD();
}

void frmMain::mnuRenameCD_Click()
{
    // Not against a list that is still being filled.
    if (ShowsBusyPointer(*this))
        return;
    if (const ListItem* current = ListView1.SelectedItem())
        RenameCD(current->Text());
}

void frmMain::mnuDeleteCD_Click()
{
    DeleteCD();
}

void frmMain::mnuSearchCD1_Click()
{
    ShowSearchWindow();
}
