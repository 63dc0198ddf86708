/*
 * Fills the folder tree and the title list and keeps the globals that tie them together in step.
 * FillFolderTree builds the nodes from a recordset and leaves the selected node's index and key in
 * gSelectedIndex and gSelectedKey. FillTitleList reads those two, has OpenFolderTitles turn the
 * folder into a statement for gTitles, and copies the rows into the list. The node keys carry the
 * ids, so the code that builds keys and the code that reads them back must agree.
 */
#include "core/views.h"

#include "core/catalog_db.h"
#include "core/main_window.h"
#include "core/search_dialog.h"
#include "core/shared_state.h"
#include "core/title_queries.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/events.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/variant.h"
#include "platform/win/window_api.h"

#include <array>
#include <limits>

namespace {

const QString kRootKey = QStringLiteral("root");
const QString kSearchKey = QStringLiteral("search");
const QString kKeyPrefix = QStringLiteral("key");
const QString kForceChange = QStringLiteral("forcechange");

// The list filler's own memory: the folder it last listed, and in which
// list (a new main window's list holds nothing yet).
struct FillerState {
    QString previousKey;
    HWND listedIn = 0;
};
FillerState g_filler;

frmMain& MainWindow()
{
    return Forms::Get<frmMain>();
}

// The id after a folder key's prefix; folder keys are ours, so a key that
// carries no number names no folder and gives 0.
int32_t IdAfter(const QString& key, qsizetype prefixLength)
{
    bool ok = false;
    // "key12" with prefix length 3 gives 12. "key3key7" with the same length leaves "3key7", which
    // is no number, so it gives 0.
    const int32_t id = key.mid(prefixLength).toInt(&ok);
    return ok ? id : 0;
}

Node& AddFolder(TreeView& tv, const Variant& parent, const QString& key, const QString& text, const char* image,
                const char* selectedImage, uint32_t backColor)
{
    Node& n = tv.Nodes().Add(parent, parent.isEmpty() ? tvwLast : tvwChild, key, text,
                             QString::fromLatin1(image), QString::fromLatin1(selectedImage));
    n.SetBackColor(backColor);
    return n;
}

// Every platform id a folder can hold: the root lists them all.
constexpr int32_t kLastPlatformId = std::numeric_limits<int32_t>::max();

// Opens gTitles for the folder at node index iIndex with key sKey. Gives
// back what the user is to be told when the engine refused the statement.
QString OpenFolderTitles(frmMain& f, int32_t iIndex, const QString& sKey)
{
    if (sKey == kRootKey)
        return OpenTitles(QStringLiteral("platform"), 0, kLastPlatformId, {});
    Node* node = f.TV1.Nodes().Find(sKey);
    // An index within 1..Count decides; the node found by key serves when the index is out of
    // range.
    if (iIndex >= 1 && iIndex <= f.TV1.Nodes().Count())
        node = &f.TV1.Nodes()(iIndex);
    switch (KindOfFolder(node)) {
    case FolderKind::Platform: {
        const int32_t idPlatform = FolderPlatformId(*node);
        return OpenTitles(QStringLiteral("platform"), idPlatform, idPlatform, {});
    }
    case FolderKind::Search:
        if (gSearchSQL.isEmpty()) {
            // With no stored search the list is opened on the range -1 to -1, outside the root's
            // range from 0 up, and the search dialog opens without blocking the main window.
            OpenTitles(QStringLiteral("platform"), -1, -1, {});
            Forms::Get<frmFind>().Show(vbModeless);
            return {};
        } else {
            const QString refusal = OpenTitles(QStringLiteral("search"), 0, kLastPlatformId, {});
            return refusal.isEmpty() ? refusal : QStringLiteral("The search could not be run:") + vbCrLf + refusal;
        }
    case FolderKind::Type: {
        const int32_t idType = FolderTypeId(*node);
        // For the key "key3key7" this passes type 7 and the platform list "(3)".
        return OpenTitles(QStringLiteral("platformtype"), idType, idType,
                          QStringLiteral("(") + QString::number(FolderPlatformId(*node)) + QStringLiteral(")"));
    }
    default:
        return OpenTitles(QStringLiteral("platform"), -1, -1, {});
    }
}

// The platform icon of a title row: its own for the built-in platforms,
// the last image for any other.
int PlatformIcon(const Variant& idPlatform)
{
    const int32_t id = IsNull(idPlatform) ? 0 : CLng(idPlatform);
    // Ids 1 to 5 give the image of the same number; 0, which also stands for Null, and 6 or more
    // give 6.
    return id >= 1 && id < 6 ? int(id) : 6;
}

// Expects rs on its first record and at least count records from there, as the loop does not test
// for the end. The fields are fetched once and give the current record's values after each
// MoveNext.
void AddTitleRows(ListView& lv, dao::Recordset& rs, int32_t count)
{
    dao::Field idcd = rs.Fields(QStringLiteral("idcd"));
    dao::Field nmcd = rs.Fields(QStringLiteral("nmcd"));
    dao::Field idplatform = rs.Fields(QStringLiteral("platform.idplatform"));
    // The order must match the captions after "Title" in SetUpTitleList: nmvendor becomes subitem
    // 1, under "By".
    const std::array<dao::Field, 5> columns{
        rs.Fields(QStringLiteral("nmvendor")), rs.Fields(QStringLiteral("nmtype")),
        rs.Fields(QStringLiteral("nmspecific")), rs.Fields(QStringLiteral("nrcds")),
        rs.Fields(QStringLiteral("nmmediatype"))};
    const QString idPrefix = QStringLiteral("id");
    lv.ListItems().Reserve(lv.ListItems().Count() + count);
    // The count shows the rows begun so far; nothing is drawn while the rows
    // go in, so it is written once at the end (or where a row failed).
    int32_t begun = 0;
    // The texts are read into one buffer: the list keeps a copy only of a
    // text it has not met before.
    QString text;
    try {
        for (int32_t i = 1; i <= count; ++i) {
            begun = i;
            const QString id = CStr(idcd.Value());
            nmcd.ReadText(text);
            ListItem& row = lv.ListItems().Add(0, idPrefix + id, text, 0, PlatformIcon(idplatform.Value()));
            for (int c = 0; c < int(columns.size()); ++c) {
                columns[size_t(c)].ReadText(text);
                row.SetSubItems(c + 1, text);
            }
            // The bare id, without the key's prefix, is what SelectTitleItem searches for.
            row.SetTag(id);
            rs.MoveNext();
        }
    } catch (...) {
        SetItemCountText(begun);
        throw;
    }
    if (begun > 0)
        SetItemCountText(begun);
}

} // namespace

// Depth decides: a child of the root is a platform unless its key is "search", a grandchild is a
// type, and anything deeper, or a null node, is None.
FolderKind KindOfFolder(const Node* node)
{
    if (!node)
        return FolderKind::None;
    if (node->Key() == kRootKey)
        return FolderKind::Root;
    const Node* parent = node->Parent();
    if (parent && parent->Key() == kRootKey)
        return node->Key() == kSearchKey ? FolderKind::Search : FolderKind::Platform;
    if (parent && parent->Parent() && parent->Parent()->Key() == kRootKey)
        return FolderKind::Type;
    return FolderKind::None;
}

int32_t FolderPlatformId(const Node& node)
{
    switch (KindOfFolder(&node)) {
    case FolderKind::Platform: return IdAfter(node.Key(), kKeyPrefix.size());
    case FolderKind::Type: return IdAfter(node.Parent()->Key(), kKeyPrefix.size());
    default: return 0;
    }
}

int32_t FolderTypeId(const Node& node)
{
    if (KindOfFolder(&node) != FolderKind::Type)
        return 0;
    // In "key3key7" the parent's key takes 4 characters and the second prefix 3, so the id is read
    // from position 7 and gives 7.
    return IdAfter(node.Key(), node.Parent()->Key().size() + kKeyPrefix.size());
}

void SetUpViewColours(frmMain& f, int32_t backColor)
{
    f.ListView1.SetBackColor(uint32_t(backColor));
    f.Imagelist16.SetBackColor(uint32_t(backColor));
    const HWND tree = f.TV1.hWnd();
    // The tree takes the colour back from the list, so the list's colour has to be set first.
    // FillFolderTree reads it there too, for the nodes.
    SendMessage(tree, TVM_SETBKCOLOR, 0, LPARAM(f.ListView1.BackColor()));
    SendMessage(tree, TVM_SETINSERTMARKCOLOR, 0, LPARAM(f.ListView1.BackColor()));
    // Switching the lines off and on makes the tree redraw in its new colour.
    const LONG style = GetWindowLong(tree, GWL_STYLE);
    SetWindowLong(tree, GWL_STYLE, style & ~TVS_HASLINES);
    SetWindowLong(tree, GWL_STYLE, style);
}

void SetUpTitleList(frmMain& f)
{
    ListView& lv = f.ListView1;
    lv.ColumnHeaders().Clear();
    lv.SetView(lvwReport);
    lv.SetFullRowSelect(true);
    lv.SetGridLines(true);
    lv.SetHideSelection(false);
    lv.SetSorted(false);
    lv.SetSmallIcons(&f.ImagelistPlatformIcons16);
    for (const char* caption : {"Title", "By", "Type", "Kind", "Nr cd's", "Mediatype"})
        lv.ColumnHeaders().Add(0, {}, QString::fromLatin1(caption));
    lv.ColumnHeaders()(1).SetWidth(lv.Width() * 0.4f);
}

void FillFolderTree(int32_t iSelIndex, const QString& sSelKey)
{
    frmMain& f = MainWindow();
    TreeView& tv = f.TV1;
    const uint32_t back = f.ListView1.BackColor();

    gTreeChanged = false;
    tv.Nodes().Clear();
    tv.SetImageList(&f.Imagelist16);

    Node& root = AddFolder(tv, {}, kRootKey, QStringLiteral("My cd's"), "foldersclosed", "foldersopen", back);
    root.SetSelected(true);
    gSelectedIndex = 1;

    dao::RecordsetPtr rs;
    // rs starts out null and stays so when the statement is refused; the tree then gets just the
    // root and the search folder.
    GetTitleSql(QStringLiteral("treeview"), true, rs, 0, kLastPlatformId, {});
    if (rs) {
        dao::Field idplatform = rs->Fields(QStringLiteral("idplatform"));
        dao::Field nmplatform = rs->Fields(QStringLiteral("nmplatform"));
        dao::Field idtype = rs->Fields(QStringLiteral("idtype"));
        dao::Field nmtype = rs->Fields(QStringLiteral("nmtype"));
        int32_t previousPlatform = -1;
        QString platformKey;
        // Rows of one platform must follow each other, or its folder would be added twice under
        // one key. Rows (1, 4), (1, 5), (2, Null) give "key1", "key1key4", "key1key5" and "key2";
        // the Null type adds no child.
        while (!rs->Eof()) {
            const int32_t platform = CLng(idplatform.Value());
            if (platform != previousPlatform) {
                platformKey = kKeyPrefix + QString::number(platform);
                AddFolder(tv, kRootKey, platformKey, NzText(nmplatform.Value()), "closefolder", "openfolder", back);
            }
            const Variant type = idtype.Value();
            if (!IsNull(type))
                AddFolder(tv, platformKey, platformKey + kKeyPrefix + QString::number(CLng(type)),
                          NzText(nmtype.Value()), "closefolder", "openfolder", back);
            previousPlatform = platform;
            rs->MoveNext();
        }
    }
    // Has to be added last, because the fallback below reaches it as nodes.Count().
    AddFolder(tv, kRootKey, kSearchKey, QStringLiteral("search results"), "searchclosed", "searchopen", back);

    TreeNodes& nodes = tv.Nodes();
    // The key is tried first because an index can point to another folder once platforms or types
    // come or go.
    Node* chosen = sSelKey.isEmpty() ? nullptr : nodes.Find(sSelKey);
    if (!chosen)
        chosen = &nodes(iSelIndex >= 1 && iSelIndex <= nodes.Count() ? iSelIndex : nodes.Count());
    chosen->EnsureVisible();
    chosen->SetSelected(true);
    gSelectedIndex = chosen->Index();
    gSelectedKey = chosen->Key();

    // Node 2 lies directly under the root, so bringing it into view opens the root.
    if (nodes.Count() > 1 && root.Selected())
        nodes(2).EnsureVisible();
    if (rs)
        rs->Close();
}

void FillTitleList(int32_t lSelectId)
{
    frmMain& f = MainWindow();
    ListView& lv = f.ListView1;

    gListChanged = false;
    // Copied because DoEvents below can run handlers that change the selection; this fill and the
    // key it records stay with the folder it began with.
    const int32_t currentIndex = gSelectedIndex;
    const QString currentKey = gSelectedKey;
    if (g_filler.listedIn != lv.hWnd()) {
        g_filler.listedIn = lv.hWnd();
        g_filler.previousKey.clear();
    }

    // Nothing is reloaded here, but a requested row is still selected.
    if (currentKey == g_filler.previousKey && gLastKey != kForceChange) {
        if (lSelectId != -1)
            SelectTitleItem(lSelectId);
        return;
    }

    QString refusal;
    // The hourglass makes ShowsBusyPointer true, which tells handlers run by DoEvents that a fill
    // is under way.
    f.SetMousePointer(vbHourglass);
    try {
        f.StatusBar1.Panels()(2).SetText(gItemCountText);
        lv.ListItems().Clear();
        DoEvents();

        // Sorting is off while rows go in, so they keep the recordset's order and are not sorted
        // again at each insertion.
        const bool wasSorted = lv.Sorted();
        lv.SetSorted(false);

        refusal = OpenFolderTitles(f, currentIndex, currentKey);

        int32_t count = 0;
        if (gTitles) {
            // A DAO dynaset counts the records visited so far: 250 titles may first report 1, and
            // 250 after MoveLast. MoveFirst then puts the set where AddTitleRows begins.
            count = gTitles->RecordCount();
            if (count > 0) {
                gTitles->MoveLast();
                count = gTitles->RecordCount();
                gTitles->MoveFirst();
            }
        }

        // Drops the pending repaint so the list is not drawn half filled; InvalidateRect asks for
        // it again at the end.
        ValidateRect(lv.hWnd(), nullptr);
        if (count > 0)
            AddTitleRows(lv, *gTitles, count);
        if (lv.ListItems().Count() > 0) {
            for (int c = 1; c <= lv.ColumnHeaders().Count(); ++c)
                AutoSizeColumn(lv, lv.ColumnHeaders()(c), true);
        }
        lv.SetSorted(wasSorted);
        if (lv.ListItems().Count() > 0)
            lv.ListItems()(1).SetSelected(true);
        InvalidateRect(lv.hWnd(), nullptr, FALSE);
    } catch (...) {
        // A failed fill must not leave the window busy for good.
        InvalidateRect(lv.hWnd(), nullptr, FALSE);
        f.SetMousePointer(vbArrow);
        throw;
    }

    f.SetMousePointer(vbArrow);
    // A refused statement counts as listed too, so choosing the same folder again does not repeat
    // the message unless gLastKey forces a reload.
    g_filler.previousKey = currentKey;
    if (lSelectId != -1)
        SelectTitleItem(lSelectId);
    // The box comes last, when the pointer is back and the folder recorded, because other handlers
    // can run while it is open.
    if (!refusal.isEmpty()) {
        // At start-up a read refused on damaged pages is the damage, named
        // once by the open's own ending.
        AwaitCatalogCheck();
        MsgBox(refusal, vbCritical);
    }
}

void RefreshViews()
{
    // The tree goes first, since rebuilding it sets the selection the list is filled from. The
    // empty key makes it keep the position, not the folder.
    if (gTreeChanged)
        FillFolderTree(gSelectedIndex, QString());
    if (gListChanged) {
        // The selected key may be unchanged although its titles are not, so the reload has to be
        // forced.
        gLastKey = kForceChange;
        FillTitleList(-1);
    }
}

void SelectTitleItem(int32_t lId)
{
    ListView& lv = MainWindow().ListView1;
    if (ListItem* item = lv.FindItem(QString::number(lId), lvwTag)) {
        item->SetSelected(true);
        item->EnsureVisible();
    }
}

void SetItemCountText(int32_t iCount)
{
    QString text = gItemCountText;
    // A count of 42 puts "00042" over the first five characters; 123456 puts in six digits and the
    // text grows by one. gItemCountText itself stays as it is.
    text.replace(0, 5, QString::number(iCount).rightJustified(5, QLatin1Char('0')));
    MainWindow().StatusBar1.Panels()(2).SetText(text);
}

void AutoSizeColumn(ListView& lv, ColumnHeader& col, bool bUseHeader)
{
    // Column indexes count from 1 here and from 0 in the message.
    SendMessage(lv.hWnd(), LVM_SETCOLUMNWIDTH, WPARAM(col.Index() - 1),
                bUseHeader ? LVSCW_AUTOSIZE_USEHEADER : LVSCW_AUTOSIZE);
}

void SelectFolderNode(int32_t iIndex)
{
    Node& node = MainWindow().TV1.Nodes()(iIndex);
    node.SetSelected(true);
    // Must come before the fill, which takes the folder from the globals and would skip one
    // already listed.
    MarkFolderSelected(iIndex, node.Key());
    FillTitleList(-1);
}

bool ShowsBusyPointer(const Form& f)
{
    return f.MousePointer() != vbArrow && f.MousePointer() != vbDefault;
}

void RunHandler(const std::function<void()>& handler)
{
    try {
        // Only RtError is caught; other exception types pass on to the caller. FillTitleList has
        // restored the pointer by the time its error arrives here.
        handler();
    } catch (const RtError& e) {
        MsgBox(QStringLiteral("Run-time error '") + QString::number(e.number()) + QStringLiteral("':\r\n\r\n")
                   + e.description(),
               vbCritical);
    }
}
