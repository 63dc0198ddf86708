/*
 * Turns what the user enters into a title search and hands it to the main window. The constructor
 * sets captions, tags and handlers; loading and activation fill the media types and fit the scope
 * options to the selected folder. A search reads that folder again, checks the scope, then appends
 * the criteria to the base statement while collecting the values for its marks. Statement and
 * values go into the shared search variables before the main window is told to select its last
 * folder, and the dialog then hides.
 */
#include "core/search_dialog.h"

#include "core/main_window.h"
#include "core/search_statement.h"
#include "core/shared_state.h"
#include "core/title_queries.h"
#include "core/views.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"

namespace {

constexpr int kTextRows = 8;
// Index of the row whose text goes through TrackNameCriterion instead of TextCriterion, so its tag
// is not used as a column. It must follow that row's place in the table below.
constexpr int kTrackNameBox = 7;

struct TextRow {
    const char* label;
    // Column name that TextCriterion puts into the statement itself, not into a bound value, so it
    // has to stay fixed text from this table.
    const char* tag;
};

const TextRow kTextRowsTable[kTextRows] = {
    {"CD-Title", "title.nmcd"},   {"Vendor, artist, by", "vendor.nmvendor"},
    {"Jewelcase label", "label"}, {"Type", "nmtype"},
    {"Kind", "nmspecific"},       {"Memo", "memo"},
    {"Listing", "listing"},       {"Trackname", "TrackName"},
};

const QString kWildcardTip = QStringLiteral("Use * and ? as wildcards");

// The main window's selected folder and the number of its tree's nodes.
struct MainFolder {
    QString key;
    QString parentKey;
    QString grandparentKey;
    int nodeCount = 0;
};

MainFolder mainFolder()
{
    MainFolder f;
    // Forms::Get loads a window that is not loaded yet, as Main() relies on. Testing first keeps a
    // search from starting the main window; the result is then empty keys and a count of 0.
    if (!Forms::IsLoaded<frmMain>())
        return f;
    TreeView& tree = Forms::Get<frmMain>().TV1;
    f.nodeCount = tree.Nodes().Count();
    if (const Node* node = tree.SelectedItem()) {
        f.key = node->Key();
        if (const Node* parent = node->Parent()) {
            f.parentKey = parent->Key();
            if (const Node* grandparent = parent->Parent())
                f.grandparentKey = grandparent->Key();
        }
    }
    return f;
}

int px(int pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace

frmFind::frmFind()
{
    SetCaption(QStringLiteral("Search Corvale"));
    Frame2.SetCaption(QStringLiteral("Enter a search criterium"));
    for (int i = 0; i < kTextRows; ++i) {
        lblCriterium(i).SetCaption(QString::fromLatin1(kTextRowsTable[i].label));
        Text1(i).SetTag(QString::fromLatin1(kTextRowsTable[i].tag));
    }
    lblCriterium(8).SetCaption(QStringLiteral("Mediatype"));
    lblCriterium(9).SetCaption(QStringLiteral("Rating"));
    lblCriterium(10).SetCaption(QStringLiteral("Number cd's"));
    // Nine labels for eight text boxes: the media type in row 8 is matched by pattern too, while
    // the two range rows are not.
    for (int i = 0; i < 9; ++i) {
        lblLike(i).SetCaption(QStringLiteral("like"));
        lblLike(i).SetToolTipText(kWildcardTip);
    }
    cmbMediatype.SetTag(QStringLiteral("nmmediatype"));
    cmbMediatype.SetSorted(true);
    for (int i = 0; i < 2; ++i) {
        lblFrom(i).SetCaption(QStringLiteral("from"));
        lblTo(i).SetCaption(QStringLiteral("to"));
    }
    // Boxes 0 and 1 form the rating pair, 2 and 3 the pair for the number of CDs. Box 2 * r is the
    // lower bound and 2 * r + 1 the upper one wherever pairs are handled.
    for (int i = 0; i <= 3; ++i)
        ComboTwo(i).SetTag(i < 2 ? QStringLiteral("title.rating") : QStringLiteral("title.nrcds"));
    // The first and last entries also replace text that is not a whole number when searching, so
    // changing these limits changes the search as well as the list.
    for (int n = 0; n <= 100; ++n) {
        ComboTwo(0).AddItem(QString::number(n));
        ComboTwo(1).AddItem(QString::number(n));
    }
    for (int n = 0; n <= 12; ++n) {
        ComboTwo(2).AddItem(QString::number(n));
        ComboTwo(3).AddItem(QString::number(n));
    }
    lblScope.SetCaption(QStringLiteral("Where to search for cd-titles"));
    Option1(0).SetCaption(QStringLiteral("Current view"));
    Option1(1).SetCaption(QStringLiteral("Current platform"));
    Option1(2).SetCaption(QStringLiteral("All platforms (pc,dvd,vcd,etc)"));
    Option1(0).SetValue(true);
    cmdSearch.SetCaption(QStringLiteral("&OK"));
    cmdCancel.SetCaption(QStringLiteral("Cancel"));

    Text1.On(&TextBox::GotFocus, [this](int index) { Text1_GotFocus(index); });
    Text1.On(&TextBox::KeyUp, [this](int index, int& keyCode, int shift) { Text1_KeyUp(index, keyCode, shift); });
    ComboTwo.On(&ComboBox::KeyPress, [this](int index, int& keyAscii) { ComboTwo_KeyPress(index, keyAscii); });
    cmbMediatype.Change = [this] { cmbMediatype_Change(); };
    cmbMediatype.Click = [this] { cmbMediatype_Change(); };
    cmdSearch.Click = [this] { cmdSearch_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };

    layOut();
}

void frmFind::layOut()
{
    Move(Left(), Top(), px(432), px(470));
    Frame2.Move(px(8), px(8), px(408), px(322));
    const int rowTop = 22;
    const int rowStep = 27;
    // Rows 0 to 7 are texts, 8 the media type, 9 and 10 the ranges. Row 10 starts at 22 + 10 * 27
    // = 292 and its boxes end at 313, within the frame's height of 322.
    for (int i = 0; i < 11; ++i) {
        const int y = rowTop + i * rowStep;
        lblCriterium(i).Move(px(12), px(y + 3), px(124), px(17));
        if (i < 9)
            lblLike(i).Move(px(140), px(y + 3), px(28), px(17));
        if (i < kTextRows)
            Text1(i).Move(px(172), px(y), px(224), px(21));
    }
    cmbMediatype.Move(px(172), px(rowTop + 8 * rowStep), px(224), px(21));
    for (int r = 0; r < 2; ++r) {
        const int y = rowTop + (9 + r) * rowStep;
        lblFrom(r).Move(px(140), px(y + 3), px(30), px(17));
        ComboTwo(2 * r).Move(px(172), px(y), px(80), px(21));
        lblTo(r).Move(px(264), px(y + 3), px(20), px(17));
        ComboTwo(2 * r + 1).Move(px(288), px(y), px(80), px(21));
    }
    lblScope.Move(px(12), px(340), px(300), px(17));
    for (int i = 0; i < 3; ++i)
        Option1(i).Move(px(20), px(360 + i * 22), px(300), px(20));
    cmdSearch.Move(px(252), px(432), px(78), px(25));
    cmdCancel.Move(px(338), px(432), px(78), px(25));
}

void frmFind::fillMediatypes()
{
    // Keeps cmbMediatype_Change from taking the changes made by the refill for the user's input,
    // which would overwrite the remembered text.
    m_bFilling = true;
    cmbMediatype.Clear();
    dao::RecordsetPtr rs;
    GetTitleSql(QStringLiteral("mediatype"), true, rs, 0, 0, QString());
    // GetTitleSql leaves rs null when the statement could not be opened; the list then stays
    // empty.
    if (rs) {
        ResumeNext([&] {
            while (!rs->Eof() && !rs->Bof()) {
                cmbMediatype.AddItem(rs->Fields(QStringLiteral("nmmediatype")).Value().toString());
                // The list is sorted, so a new entry need not be the last one; NewIndex tells
                // where it went and keeps each id with its name.
                cmbMediatype.SetItemData(cmbMediatype.NewIndex(),
                                         rs->Fields(QStringLiteral("idmediatype")).Value().toLong());
                rs->MoveNext();
            }
        });
        rs->Close();
    }
    m_bFilling = false;
}

void frmFind::Form_Load()
{
    fillMediatypes();
    // The ranges start at their widest, 0 to 100 and 0 to 12. This happens on load only, so a
    // search that merely hides the dialog keeps the user's bounds.
    ComboTwo(0).SetListIndex(0);
    ComboTwo(1).SetListIndex(ComboTwo(1).ListCount() - 1);
    ComboTwo(2).SetListIndex(0);
    ComboTwo(3).SetListIndex(ComboTwo(3).ListCount() - 1);
}

void frmFind::Form_Activate()
{
    // The dialog is modeless, so the media types may have changed since it was last active. The
    // refill clears the box, and the remembered text is put back afterwards.
    fillMediatypes();
    if (!m_sMediatype.isEmpty()) {
        m_bFilling = true;
        cmbMediatype.SetText(m_sMediatype);
        m_bFilling = false;
    }
    Frame2.Refresh();
    DoEvents();
    if (!IsLoaded() || !Visible())
        return;  // closed while events ran
    Text1(0).SetFocus();

    // With the search folder selected, only the search over all platforms makes sense, so the
    // narrower options are locked. Leaving that folder unlocks them but does not bring back the
    // earlier choice.
    if (mainFolder().key == QLatin1String("search")) {
        Option1(2).SetValue(true);
        Option1(0).SetEnabled(false);
        Option1(1).SetEnabled(false);
    } else {
        Option1(0).SetEnabled(true);
        Option1(1).SetEnabled(true);
    }
}

void frmFind::Form_Unload(int& cancel)
{
    (void)cancel;
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
}

void frmFind::cmbMediatype_Change()
{
    if (!m_bFilling)
        m_sMediatype = cmbMediatype.Text();
}

void frmFind::Text1_GotFocus(int index)
{
    TextBox& box = Text1(index);
    box.SetSelStart(0);
    box.SetSelLength(int(box.Text().size()));
}

void frmFind::Text1_KeyUp(int index, int& keyCode, int shift)
{
    (void)index, (void)shift;
    if (keyCode == vbKeyReturn)
        cmdSearch_Click();
    else if (keyCode == vbKeyEscape)
        cmdCancel_Click();
}

void frmFind::ComboTwo_KeyPress(int index, int& keyAscii)
{
    (void)index;
    if (keyAscii == vbKeyReturn)
        cmdSearch_Click();
    else if (keyAscii == vbKeyEscape)
        cmdCancel_Click();
}

void frmFind::cmdSearch_Click()
{
    // The index of an option button doubles as the scope constant: 0 current view, 1 current
    // platform, 2 all platforms.
    int option = search::kCurrentView;
    for (int i = 0; i < 3; ++i)
        if (Option1(i).Value())
            option = i;

    // Read afresh because the user can select another folder while the dialog is open. The options
    // set on activation may no longer fit, which is why the scope is still checked here.
    const MainFolder main = mainFolder();
    const search::Folder folder = search::FolderFromKeys(main.key, main.parentKey, main.grandparentKey);
    const search::ScopeCheck scope = search::CheckScope(option, folder);
    // Its box would hold a running download still: the search waits.
    if (scope != search::ScopeCheck::Go && !frmMain::ModalCommandMayStart())
        return;
    switch (scope) {
    case search::ScopeCheck::Refuse:
        MsgBox(QStringLiteral("You selected to search the search-category, which is not possible. Please select "
                              "to search all categories or select a different category in the main window."),
               vbCritical, QStringLiteral("Unable to search the search-category"));
        return;
    case search::ScopeCheck::Ask:
        if (MsgBox(QStringLiteral("You selected to search one category, but you have more than one in your view.")
                       + QLatin1Char('\r') + QStringLiteral("Do you want to search all categories instead?"),
                   vbYesNoCancel | vbQuestion, QStringLiteral("Confirm"))
            != vbYes)
            return;
        break;
    case search::ScopeCheck::Go:
        break;
    }

    // From here on each criterion adds its mark and its value in the same call. Marks are matched
    // to values by position, so clauses must not be reordered apart from their values.
    QString sql = search::kBaseStatement + search::ScopeClause(option, folder);
    dao::Params values;
    for (int i = 0; i < kTextRows; ++i)
        sql += i == kTrackNameBox ? search::TrackNameCriterion(Text1(i).Text(), values)
                                  : search::TextCriterion(Text1(i).Tag(), Text1(i).Text(), values);
    sql += search::TextCriterion(cmbMediatype.Tag(), cmbMediatype.Text(), values);
    for (int r = 0; r < 2; ++r) {
        ComboBox& from = ComboTwo(2 * r);
        ComboBox& to = ComboTwo(2 * r + 1);
        // Text that is no whole number falls back to the end of its own list: "abc" as the upper
        // rating counts as 100. Bounds entered the wrong way round, such as 80 to 20, are put in
        // order by RangeCriterion.
        const int32_t low = search::RangeValue(from.Text(), from.List(0).toInt());
        const int32_t high = search::RangeValue(to.Text(), to.List(to.ListCount() - 1).toInt());
        sql += search::RangeCriterion(from.Tag(), low, high);
    }

    // The statement and its values stay together: every reload runs the same search.
    gSearchSQL = sql;
    gSearchParams = values;
    gSQL = sql;
    gSQLParams = values;
    // The node count is also the 1-based position of the last node, so this relies on the search
    // folder standing last in the tree. The variables above must be set first, since loading
    // titles in "search" mode reads them.
    SelectFolderNode(main.nodeCount);
    Hide();
}

void frmFind::cmdCancel_Click()
{
    Forms::Unload(*this);
}
