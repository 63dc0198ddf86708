/*
 * Tests the list view through its items, its window messages and the mouse and key events of the
 * QTableView beneath it. The fixture shows a six-column list whose handlers write their events
 * into one vector, so tests can check their order as well as their number. row() appends a filled
 * row, and order() reads the texts back by position, which is the shown order. Items and column
 * headers count from 1, while the Qt model, the column messages and the sort key count from 0.
 * Several tests compare the items with the model, since both must tell the same.
 */
#include "controls_fixture.h"

#include <QHeaderView>
#include <QTableView>

#include <vector>

#include "platform/controls/image_list.h"
#include "platform/controls/list_view.h"

namespace {

class frmList : public Form {
public:
    ListView ListView1{*this, "ListView1"};
    ImageList ImagelistPlatformIcons16{"ImagelistPlatformIcons16"};
};

// Shows a form with an empty list and its headers before each test. The rows are left to the
// tests, and all three handlers append to events, so one comparison covers both kind and sequence.
class ListViewTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        show(form, 600, 400);
        ListView& lv = form.ListView1;
        lv.Move(0, 0, 580, 380);
        // Six pictures, each a different shade of red from 40 to 240, so small icon numbers 1 to 6
        // are valid.
        for (int i = 1; i <= 6; ++i)
            form.ImagelistPlatformIcons16.Images().Add(0, {}, solid(QColor(40 * i, 0, 0)));
        lv.SetSmallIcons(&form.ImagelistPlatformIcons16);
        for (const char* caption : {"Title", "By", "Type", "Kind", "Nr cd's", "Mediatype"})
            lv.ColumnHeaders().Add(0, {}, caption);
        lv.ItemClick = [this](ListItem& i) { events.push_back("ItemClick " + i.Key()); };
        lv.DblClick = [this] { events.push_back("DblClick"); };
        lv.ColumnClick = [this](ColumnHeader& c) { events.push_back(QStringLiteral("ColumnClick %1").arg(c.Index())); };
    }

    // Appends a row, as index 0 means at the end, or in its sorted place while the list sorts. The
    // id goes into both key and tag: 12 gives the key "id12" and the tag "12". The letters are
    // needed because a key that reads as a number is refused.
    ListItem& row(int id, const QString& title, const QString& by = "Someone", const QString& cds = "1")
    {
        ListItem& item = form.ListView1.ListItems().Add(0, QStringLiteral("id%1").arg(id), title, 0, 1);
        item.SetSubItems(1, by);
        item.SetSubItems(2, "Type");
        item.SetSubItems(3, "Kind");
        item.SetSubItems(4, cds);
        item.SetSubItems(5, "CD-ROM");
        item.SetTag(QString::number(id));
        return item;
    }

    std::vector<QString> order() const
    {
        std::vector<QString> texts;
        const ListItems& items = form.ListView1.ListItems();
        for (int i = 1; i <= items.Count(); ++i)
            texts.push_back(items(i).Text());
        return texts;
    }
    QTableView* table() const { return qobject_cast<QTableView*>(form.ListView1.widget()); }
    // Takes a position from 1 and returns a point in the viewport's coordinates, which start below
    // the header. HitTest needs the header's height added.
    QPoint centreOfRow(int index) const
    {
        const QModelIndex i = table()->model()->index(index - 1, 0);
        return table()->visualRect(i).center();
    }

    frmList form;
    std::vector<QString> events;
};

TEST_F(ListViewTest, SortsByColumnTextIgnoringCaseAndKeepsItAcrossReloads)
{
    ListView& lv = form.ListView1;
    row(1, "cherry", "b", "10");
    row(2, "Apple", "a", "2");
    row(3, "banana", "c", "1");
    EXPECT_EQ(order(), (std::vector<QString>{"cherry", "Apple", "banana"}));

    struct Case {
        int key;
        int order;
        std::vector<QString> expected;
    };
    // Column 1 holds b, a, c and column 4 holds 10, 2, 1 for cherry, Apple, banana. Descending by
    // column 1 therefore gives c, b, a, which is banana, cherry, Apple.
    const Case cases[] = {
        {0, lvwAscending, {"Apple", "banana", "cherry"}},
        {0, lvwDescending, {"cherry", "banana", "Apple"}},
        {4, lvwAscending, {"banana", "cherry", "Apple"}},   // "1" < "10" < "2": text, not numbers
        {1, lvwDescending, {"banana", "cherry", "Apple"}},
    };
    lv.SetSorted(true);
    for (const Case& c : cases) {
        lv.SetSortKey(c.key);
        // The list is already sorted here, so a new key or order must take effect at once, without
        // SetSorted being called again.
        lv.SetSortOrder(c.order);
        EXPECT_EQ(order(), c.expected) << c.key << " " << c.order;
    }
    EXPECT_EQ(lv.ListItems()("id2").Index(), 3);   // Index follows the shown order

    // A reload keeps the sort settings; rows added while sorted take their place.
    lv.SetSortKey(0);
    lv.SetSortOrder(lvwAscending);
    lv.ListItems().Clear();
    EXPECT_TRUE(lv.Sorted());
    row(4, "pear");
    row(5, "Fig");
    row(6, "kiwi");
    EXPECT_EQ(order(), (std::vector<QString>{"Fig", "kiwi", "pear"}));

    // The program's fill: sorting off while adding, back on sorts at once.
    lv.SetSorted(false);
    row(7, "date");
    // With sorting off the new row stays at the end, behind "pear", although "date" would come
    // first.
    EXPECT_EQ(order().back(), "date");
    lv.SetSorted(true);
    EXPECT_EQ(order(), (std::vector<QString>{"date", "Fig", "kiwi", "pear"}));
}

TEST_F(ListViewTest, SortKeepsTheCurrentAndSelectedRowOnTheirItems)
{
    ListView& lv = form.ListView1;
    row(1, "c");
    row(2, "a");
    row(3, "b");
    lv.ListItems()("id3").SetSelected(true);
    // "id3" moves from position 3 to 2, because its text "b" falls between "a" and "c". The
    // current row and the mark must move along with the item and not stay at position 3.
    lv.SetSorted(true);
    ASSERT_NE(lv.SelectedItem(), nullptr);
    EXPECT_EQ(lv.SelectedItem()->Key(), "id3");
    EXPECT_TRUE(lv.ListItems()("id3").Selected());
    EXPECT_FALSE(lv.ListItems()("id1").Selected());
}

TEST_F(ListViewTest, HeaderClickRaisesColumnClickWithItsIndex)
{
    row(1, "x");
    QHeaderView* header = table()->horizontalHeader();
    // Section 4 is the fifth column, which the event reports as 5. The middle of the section is
    // used because a press near its edge could start a resize instead.
    const int x = header->sectionViewportPosition(4) + header->sectionSize(4) / 2;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    EXPECT_EQ(events, (std::vector<QString>{"ColumnClick 5"}));
}

TEST_F(ListViewTest, CurrentRowIsApartFromTheSelectionMark)
{
    ListView& lv = form.ListView1;
    for (int i = 1; i <= 3; ++i)
        row(i, QStringLiteral("Title %1").arg(i));
    // Adding rows makes none of them current, so there is no selected item until one is chosen.
    EXPECT_EQ(lv.SelectedItem(), nullptr);
    lv.ListItems()(1).SetSelected(true);
    ASSERT_NE(lv.SelectedItem(), nullptr);
    EXPECT_EQ(lv.SelectedItem()->Index(), 1);

    // A click beside the rows takes the mark away but keeps the current row.
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, QPoint(50, table()->viewport()->height() - 5));
    ASSERT_NE(lv.SelectedItem(), nullptr);
    EXPECT_EQ(lv.SelectedItem()->Index(), 1);
    EXPECT_FALSE(lv.SelectedItem()->Selected());

    lv.ListItems()(1).SetSelected(true);
    // Taking the mark away by code has the same effect as the click beside the rows: SelectedItem
    // still names row 1, but its Selected is false.
    lv.ListItems()(1).SetSelected(false);
    EXPECT_EQ(lv.SelectedItem()->Index(), 1);
    EXPECT_FALSE(lv.ListItems()(1).Selected());
    EXPECT_TRUE(events.empty());   // nothing of this was the user's
}

TEST_F(ListViewTest, ClicksAndKeysRaiseItemClickBeforeDblClick)
{
    ListView& lv = form.ListView1;
    for (int i = 1; i <= 3; ++i)
        row(i, QStringLiteral("Title %1").arg(i));
    lv.SetFocus();
    settle();

    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, centreOfRow(2));
    // Only the first and the last event are fixed. ItemClick has to come first so that a DblClick
    // handler already finds the new row in SelectedItem.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "ItemClick id2");
    EXPECT_EQ(events.back(), "DblClick");
    EXPECT_EQ(lv.SelectedItem()->Key(), "id2");
    EXPECT_TRUE(lv.SelectedItem()->Selected());

    events.clear();
    // Row 2 is current after the double click, so Down leads to row 3 and raises a single
    // ItemClick.
    QTest::keyClick(table(), Qt::Key_Down);
    EXPECT_EQ(events, (std::vector<QString>{"ItemClick id3"}));
    EXPECT_EQ(lv.SelectedItem()->Key(), "id3");

    // A right click on a row makes it the current, selected row as well.
    events.clear();
    QTest::mouseClick(table()->viewport(), Qt::RightButton, {}, centreOfRow(1));
    EXPECT_EQ(events, (std::vector<QString>{"ItemClick id1"}));
    EXPECT_TRUE(lv.ListItems()(1).Selected());
}

TEST_F(ListViewTest, HitTestInContainerUnits)
{
    ListView& lv = form.ListView1;
    row(1, "one");
    row(2, "two");
    settle();   // the rows reach the view from the event loop
    // The viewport's offset inside the table is the height of the header. centreOfRow leaves it
    // out, but HitTest counts from the container's corner, which is also the list's corner as the
    // list stands at 0, 0.
    const int header = table()->viewport()->y();
    const QPoint p = centreOfRow(2);
    ListItem* hit = lv.HitTest(float(p.x()), float(p.y() + header));
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Key(), "id2");
    // A point near the lower edge lies below both rows and gives nullptr, not the nearest row.
    EXPECT_EQ(lv.HitTest(10, float(table()->height() - 5)), nullptr);
}

TEST_F(ListViewTest, FindItemByTagTextAndSubItem)
{
    ListView& lv = form.ListView1;
    row(12, "Twelve", "Maker");
    row(1, "One");
    row(123, "One hundred", "maker");
    struct Case {
        const char* text;
        int where;
        // A position from 1 and not an id. The rows stand in the order "id12", "id1", "id123", so
        // start 3 skips "One" and finds "One hundred", and start 2 skips "Maker" of the first row
        // and finds "maker" of the third. Upper and lower case count as equal.
        int start;
        int match;
        const char* key;   // nullptr: none
    };
    const Case cases[] = {
        {"1", lvwTag, 1, lvwWholeWord, "id1"},          // whole text, not the first tag beginning with it
        {"12", lvwTag, 1, lvwWholeWord, "id12"},
        {"99", lvwTag, 1, lvwWholeWord, nullptr},
        {"one", lvwText, 1, lvwWholeWord, "id1"},
        {"one", lvwText, 3, lvwPartial, "id123"},
        {"MAKER", lvwSubItem, 2, lvwWholeWord, "id123"},
        {"", lvwTag, 1, lvwWholeWord, nullptr},
    };
    for (const Case& c : cases) {
        ListItem* found = lv.FindItem(c.text, c.where, c.start, c.match);
        if (!c.key)
            EXPECT_EQ(found, nullptr) << c.text;
        else {
            ASSERT_NE(found, nullptr) << c.text;
            EXPECT_EQ(found->Key(), c.key) << c.text;
        }
    }
}

TEST_F(ListViewTest, AutoSizeFitsContentsOrHeader)
{
    ListView& lv = form.ListView1;
    row(1, "A rather long title of a compact disc", "x", "1");
    row(2, "Short", "y", "2");
    const HWND h = lv.hWnd();
    const QFontMetrics fm(table()->font());
    const QFontMetrics hfm(table()->horizontalHeader()->font());
    const int widest = fm.horizontalAdvance("A rather long title of a compact disc");

    // The message counts columns from 0, so this is "Title". It returns 1 when the width was set.
    ASSERT_EQ(SendMessage(h, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE), 1);
    const int title = int(SendMessage(h, LVM_GETCOLUMNWIDTH, 0));
    EXPECT_GE(title, widest + 16);   // the text and the small icon
    // The upper limit keeps the width close to the text: 16 pixels for the icon and at most 24
    // more for spacing.
    EXPECT_LE(title, widest + 40);

    // "Nr cd's": the header is wider than "1" and "2".
    SendMessage(h, LVM_SETCOLUMNWIDTH, 4, LVSCW_AUTOSIZE);
    const int contentsOnly = int(SendMessage(h, LVM_GETCOLUMNWIDTH, 4));
    SendMessage(h, LVM_SETCOLUMNWIDTH, 4, LVSCW_AUTOSIZE_USEHEADER);
    const int withHeader = int(SendMessage(h, LVM_GETCOLUMNWIDTH, 4));
    // Fitting to the contents alone must ignore the header, so the column ends up narrower than
    // its own caption.
    EXPECT_LT(contentsOnly, hfm.horizontalAdvance("Nr cd's"));
    EXPECT_GE(withHeader, hfm.horizontalAdvance("Nr cd's"));

    // Width in the container's units (pixels here) reads back the same.
    lv.ColumnHeaders()(1).SetWidth(0.4f * lv.Width());
    // Headers count from 1, so this is the column the messages above call 0. The tolerance of one
    // pixel leaves room for rounding to whole pixels.
    EXPECT_NEAR(lv.ColumnHeaders()(1).Width(), 0.4f * lv.Width(), 1.0f);
}

TEST_F(ListViewTest, KeysIndexesAndErrors)
{
    ListView& lv = form.ListView1;
    row(1, "one");
    row(2, "two");
    row(3, "three");
    struct Case {
        const char* what;
        std::function<void()> step;
        int error;
    };
    // The order of the cases matters: had one of the two refused Adds left a row behind, index 4
    // would exist and raise nothing. The six columns are the text and sub-items 1 to 5, so 6 is
    // the first sub-item out of range.
    const Case cases[] = {
        {"duplicate key", [&] { lv.ListItems().Add(0, "id1", "again"); }, 35602},
        {"numeric key", [&] { lv.ListItems().Add(0, "7", "seven"); }, 35603},
        {"unknown key", [&] { lv.ListItems()("id9"); }, 35601},
        {"index past the end", [&] { lv.ListItems()(4); }, 35600},
        {"sub-item past the columns", [&] { lv.ListItems()(1).SubItems(6); }, 380},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.step), c.error) << c.what;

    lv.ListItems().Remove(1);
    // The number 1 removes by position, here "id1", and "id3" moves up from 3 to 2. Find answers
    // the removed key with nullptr, whereas the lookup by key in parentheses raises 35601.
    EXPECT_EQ(lv.ListItems().Count(), 2);
    EXPECT_EQ(lv.ListItems()("id3").Index(), 2);
    EXPECT_EQ(lv.ListItems().Find("id1"), nullptr);
    EXPECT_EQ(table()->model()->rowCount(), 2);
}

// Room made ahead for the rows of a fill changes nothing of the rows that
// follow, nor of those already there, whether the list sorts or not.
TEST_F(ListViewTest, RoomMadeAheadKeepsRowsAsAdded)
{
    ListView& lv = form.ListView1;
    QAbstractItemModel* model = table()->model();
    row(1, "delta");
    for (const bool sorted : {false, true}) {
        SCOPED_TRACE(sorted ? "sorted" : "unsorted");
        lv.SetSorted(sorted);
        lv.ListItems().Reserve(lv.ListItems().Count() + 3);
        // A smaller request than the present count must not drop rows.
        lv.ListItems().Reserve(0);
        // The rows of the unsorted pass stay for the sorted one, so the second pass needs new ids,
        // 12 to 14, to avoid the duplicate key error.
        row(sorted ? 12 : 2, "alpha");
        row(sorted ? 13 : 3, "charlie");
        row(sorted ? 14 : 4, "Bravo");
        EXPECT_EQ(errorOf([&] { lv.ListItems().Add(0, "id1", "again"); }), 35602);
        // The first pass ends with 1 + 3 = 4 rows in the order added. The second adds three more
        // to make 7, and "Bravo" stands between "alpha" and "charlie" because case is ignored.
        const std::vector<QString> expected = sorted
            ? std::vector<QString>{"alpha", "alpha", "Bravo", "Bravo", "charlie", "charlie", "delta"}
            : std::vector<QString>{"delta", "alpha", "charlie", "Bravo"};
        EXPECT_EQ(order(), expected);
        EXPECT_EQ(lv.ListItems().Count(), int(expected.size()));
        // New rows may reach the model only from the event loop, so it has to run before the
        // model's rows are counted.
        QApplication::processEvents();
        EXPECT_EQ(model->rowCount(), int(expected.size()));
        for (int i = 1; i <= lv.ListItems().Count(); ++i) {
            const ListItem& item = lv.ListItems()(i);
            EXPECT_EQ(item.Index(), i);
            // Comparing addresses shows that key and position lead to the same item, not just to
            // equal texts.
            EXPECT_EQ(&lv.ListItems()(item.Key()), &item);
            EXPECT_EQ(lv.FindItem(item.Tag(), lvwTag), &item);
            EXPECT_EQ(model->data(model->index(i - 1, 0)).toString(), item.Text());
        }
    }
}

TEST_F(ListViewTest, LargeFillReachesTheView)
{
    ListView& lv = form.ListView1;
    // Redrawing stays off during the fill. After it is turned on again the model must have all the
    // rows at once, as the count is read without running the event loop.
    lv.SetRedraw(false);
    for (int i = 1; i <= 32767; ++i) {
        // 1 + i % 6 stays within 1 to 6, the numbers of the six small pictures.
        ListItem& item = lv.ListItems().Add(0, QStringLiteral("id%1").arg(i), QStringLiteral("Title %1").arg(i), 0, 1 + i % 6);
        item.SetSubItems(4, QString::number(i % 3 + 1));
        item.SetTag(QString::number(i));
    }
    lv.SetRedraw(true);
    EXPECT_EQ(table()->model()->rowCount(), 32767);
    lv.ListItems()(1).SetSelected(true);
    ListItem* last = lv.FindItem("32767", lvwTag);
    ASSERT_NE(last, nullptr);
    last->EnsureVisible();
    last->SetSelected(true);
    EXPECT_EQ(lv.SelectedItem()->Index(), 32767);
    // The model counts from 0, so row 32766 is the last of the 32767.
    EXPECT_EQ(table()->model()->data(table()->model()->index(32766, 0)).toString(), "Title 32767");
}

} // namespace

namespace {

// Rows whose texts repeat (as a folder's vendors and types do) stay each
// their own: what one row is given shows in it alone, in the items and in
// the view, through edits, sorting, measuring, finding and a refill.
TEST_F(ListViewTest, RowsWithEqualTextsStayApart)
{
    ListView& lv = form.ListView1;
    QAbstractItemModel* model = table()->model();
    const auto shown = [&](int index, int column) { return model->data(model->index(index - 1, column)).toString(); };
    // The second pass repeats everything after a Clear, so edits made to row 3 in the first pass
    // must not show up in the refilled rows with the same texts.
    for (int refill = 0; refill < 2; ++refill) {
        lv.ListItems().Clear();
        for (int i = 1; i <= 6; ++i)
            row(i, i % 2 ? "Same title" : "Other title", i % 3 ? "Maker" : "A much longer maker's name");
        lv.SetRedraw(true);
        ListItem& third = lv.ListItems()(3);
        third.SetText("Changed");
        // Rows 3 and 6 were both filled with the longer maker's name. This edit leaves it in row 6
        // alone, which the table below expects.
        third.SetSubItems(1, "Maker two");
        third.SetSubItems(5, "DVD");

        struct Expect {
            int index;
            const char* text;
            const char* by;
            const char* media;
        };
        const Expect rows[] = {
            {1, "Same title", "Maker", "CD-ROM"},     {2, "Other title", "Maker", "CD-ROM"},
            {3, "Changed", "Maker two", "DVD"},       {4, "Other title", "Maker", "CD-ROM"},
            {5, "Same title", "Maker", "CD-ROM"},     {6, "Other title", "A much longer maker's name", "CD-ROM"},
        };
        for (const Expect& e : rows) {
            const ListItem& item = lv.ListItems()(e.index);
            EXPECT_EQ(item.Key(), QStringLiteral("id%1").arg(e.index));
            EXPECT_EQ(item.Tag(), QString::number(e.index));
            EXPECT_EQ(item.Text(), e.text) << e.index;
            EXPECT_EQ(item.SubItems(1), e.by) << e.index;
            EXPECT_EQ(item.SubItems(5), e.media) << e.index;
            EXPECT_EQ(shown(e.index, 0), e.text) << e.index;
            EXPECT_EQ(shown(e.index, 1), e.by) << e.index;
            EXPECT_EQ(shown(e.index, 5), e.media) << e.index;
        }
        EXPECT_EQ(lv.FindItem("maker two", lvwSubItem)->Key(), "id3");
        // The search starts at row 2, past the match in row 1. Row 3 had this title until it was
        // changed, so the next match is row 5.
        EXPECT_EQ(lv.FindItem("same title", lvwText, 2)->Key(), "id5");

        // The widest text occurs twice and once alone: it sets the width.
        const QFontMetrics fm(table()->font());
        SendMessage(lv.hWnd(), LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
        EXPECT_GE(int(SendMessage(lv.hWnd(), LVM_GETCOLUMNWIDTH, 1)), fm.horizontalAdvance("A much longer maker's name"));

        lv.SetSortKey(1);
        lv.SetSorted(true);
        // By maker, row 6 comes first with "A much longer maker's name", then the four rows with
        // "Maker", and "id3" with "Maker two" comes last, at position 6.
        EXPECT_EQ(lv.ListItems()(1).SubItems(1), "A much longer maker's name");
        EXPECT_EQ(lv.ListItems()(6).Key(), "id3");
        EXPECT_EQ(shown(6, 1), "Maker two");
        // Sorting goes off again before the next pass. Left on, the refill would be ordered by
        // text and positions 1 to 6 would no longer match the ids.
        lv.SetSorted(false);
        lv.SetSortKey(0);
    }
}

// Many rows coming and going leave every other key found on its own row:
// rows removed by key and by index are gone, their keys free to be given
// again, and a key in use is refused however full the list has been.
TEST_F(ListViewTest, KeysStayFoundAsManyRowsComeAndGo)
{
    ListView& lv = form.ListView1;
    ListItems& items = lv.ListItems();
    const int rows = 6000;
    const auto key = [](int i) { return QStringLiteral("id%1").arg(i); };
    for (int i = 1; i <= rows; ++i)
        items.Add(0, key(i), QStringLiteral("row %1").arg(i));
    // every third by key, then every fifth of what is left by index
    for (int i = 3; i <= rows; i += 3)
        items.Remove(key(i));
    // Runs from the end to the start, because a removal moves only the rows behind it. Going
    // upwards, the positions still to be visited would shift and other rows would be hit.
    for (int index = items.Count(); index >= 1; --index)
        if (index % 5 == 0)
            items.Remove(index);
    std::vector<bool> kept(size_t(rows) + 1, false);
    // Reads the number back from the row's text: "row 17" without its first four characters gives
    // 17. The vector has one slot more than there are rows so that the number can serve as its
    // index.
    for (int index = 1; index <= items.Count(); ++index)
        kept[size_t(items(index).Text().mid(4).toInt())] = true;
    int removedByIndex = 0;
    for (int i = 1; i <= rows; ++i) {
        SCOPED_TRACE(i);
        ListItem* found = items.Find(key(i));
        if (kept[size_t(i)]) {
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->Text(), QStringLiteral("row %1").arg(i));
            EXPECT_EQ(&items(found->Index()), found);
            EXPECT_EQ(errorOf([&] { items.Add(0, key(i), "again"); }), 35602);
        } else {
            EXPECT_EQ(found, nullptr);
            // Multiples of 3 were removed by key, so a lost row with any other number must have
            // gone by index.
            removedByIndex += i % 3 != 0;
        }
    }
    // Of 6000 rows, 2000 went by key. Every fifth of the 4000 left makes 800.
    EXPECT_EQ(removedByIndex, 4000 / 5);
    // Key "id3" was freed by the first removal. Given again it must lead to the new row, which
    // stands at the end.
    ListItem& again = items.Add(0, key(3), "back");
    EXPECT_EQ(&items(key(3)), &again);
    EXPECT_EQ(again.Index(), items.Count());
}

// Texts handed over from one buffer that the caller changes after each row
// stay in the rows as they were when given.
TEST_F(ListViewTest, TextsFromAReusedBufferStayAsGiven)
{
    ListView& lv = form.ListView1;
    QString text;
    text.reserve(64);
    const char* names[] = {"Maker", "Other maker", "Maker", "M"};
    for (int i = 1; i <= 4; ++i) {
        text = QString::fromLatin1(names[i - 1]);
        ListItem& item = lv.ListItems().Add(0, QStringLiteral("id%1").arg(i), text);
        // The row already has its text. Emptying and refilling the buffer must not reach back into
        // it.
        text.resize(0);
        text.append(QStringLiteral("sub %1").arg(i % 2));
        item.SetSubItems(1, text);
        // Turns the buffer's "sub 1" into "Xub 1" after the row was given its sub-item. The row
        // must keep the "s", so the search for "xub 1" at the end, which ignores case, finds
        // nothing.
        text.data()[0] = QChar(u'X');
    }
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(lv.ListItems()(i).Text(), QString::fromLatin1(names[i - 1])) << i;
        EXPECT_EQ(lv.ListItems()(i).SubItems(1), QStringLiteral("sub %1").arg(i % 2)) << i;
    }
    EXPECT_EQ(lv.FindItem("xub 1", lvwSubItem), nullptr);
}

// Each row keeps the icons it was given, of the type given, however many
// rows share them or how many different ones the rows use; a changed icon
// changes in its row alone, and a refill starts over.
TEST_F(ListViewTest, IconsStayEachRowsOwn)
{
    ListView& lv = form.ListView1;
    // Some entries differ only in type or letter case, such as 1 as a 32-bit and a 16-bit number,
    // or "disc" and "Disc", and empty and Null are both present. Sharing icons between rows must
    // not merge such neighbours, hence the separate checks of type and value below.
    const std::vector<Variant> icons = {Variant(int32_t(1)), Variant(int16_t(1)), Variant(QStringLiteral("disc")),
                                        Variant(QStringLiteral("Disc")), Variant(), Variant::Null(), Variant(2.0),
                                        Variant(int32_t(3)), Variant(int32_t(4)), Variant(int32_t(5)),
                                        Variant(int32_t(6)), Variant(QStringLiteral("tape")), Variant(uint8_t(2))};
    const auto smallOf = [&](int i) { return icons[size_t(i) % icons.size()]; };
    // 7 and the 13 entries share no factor, so the large icons also run through the whole list,
    // but in another order. Row 1 gets entry 1 as its small icon and entry 10 as its large one.
    const auto largeOf = [&](int i) { return icons[size_t(i * 7 + 3) % icons.size()]; };
    for (int refill = 0; refill < 2; ++refill) {
        lv.ListItems().Clear();
        for (int i = 1; i <= 60; ++i)
            lv.ListItems().Add(0, QStringLiteral("id%1").arg(i), "row", largeOf(i), smallOf(i));
        // Rows 5, 18, 31, 44 and 57 were given the same small icon. Only row 5 may show the
        // change.
        lv.ListItems()(5).SetSmallIcon(Variant(QStringLiteral("changed")));
        lv.ListItems()(6).SetIcon(Variant(int32_t(9)));
        for (int i = 1; i <= 60; ++i) {
            SCOPED_TRACE(i);
            const ListItem& item = lv.ListItems()(i);
            const Variant small = i == 5 ? Variant(QStringLiteral("changed")) : smallOf(i);
            const Variant large = i == 6 ? Variant(int32_t(9)) : largeOf(i);
            EXPECT_EQ(item.SmallIcon().type(), small.type());
            EXPECT_EQ(item.SmallIcon(), small);
            EXPECT_EQ(item.Icon().type(), large.type());
            EXPECT_EQ(item.Icon(), large);
        }
    }
}

// Among many texts of many widths, in no order, the widest sets the width
// of its column, wherever it stands among the rows.
TEST_F(ListViewTest, AutoSizeFindsTheWidestAmongManyTexts)
{
    ListView& lv = form.ListView1;
    const QFontMetrics fm(table()->font());
    // Puts the widest text in the first row, among the others and in the last row, so a search
    // that stops early or skips an end would give too small a width.
    for (const int widestAt : {1, 97, 200}) {
        SCOPED_TRACE(widestAt);
        lv.ListItems().Clear();
        for (int i = 1; i <= 200; ++i) {
            // lengths 1 to 20 in a scrambled order, each text different
            const int length = 1 + (i * 37) % 20;
            // 37 and 20 share no factor, so each run of 20 rows has every length from 1 to 20
            // once: row 1 gets 18 letters, row 2 gets 15. The row number at the end keeps the
            // texts different where letter and length repeat.
            QString by = i == widestAt ? QStringLiteral("The widest maker of them all, by far, WWWWWW")
                                       : QString(length, QChar(u'a' + i % 26)) + QString::number(i);
            row(i, QStringLiteral("t%1").arg(i), by);
        }
        SendMessage(lv.hWnd(), LVM_SETCOLUMNWIDTH, 1, LVSCW_AUTOSIZE);
        const int width = int(SendMessage(lv.hWnd(), LVM_GETCOLUMNWIDTH, 1));
        const int widest = fm.horizontalAdvance(QStringLiteral("The widest maker of them all, by far, WWWWWW"));
        EXPECT_GE(width, widest);
        EXPECT_LE(width, widest + 24);
    }
}

TEST_F(ListViewTest, KeysThatReadAsNumbersAreRefused)
{
    ListView& lv = form.ListView1;
    struct Case {
        const char* key;
        int error;   // 0: taken
    };
    // A key is refused only when all of it reads as a number, with blanks around it, a sign, an
    // exponent, infinity and NaN included. "1e3" is a whole number, while "e5" has no digits
    // before its exponent and "7up" goes on after the 7, so both are taken. The accepted keys all
    // differ, so no duplicate error can get in the way.
    const Case cases[] = {
        {"7", 35603},   {" 12 ", 35603}, {"-3.5", 35603}, {"+.5", 35603},  {"1e3", 35603},
        {"inf", 35603}, {"NaN", 35603},  {" -inf", 35603}, {"id7", 0},     {"info", 0},
        {"nano", 0},    {"x1", 0},       {"e5", 0},        {"7up", 0},     {"Ärger", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf([&] { lv.ListItems().Add(0, c.key, "row"); }), c.error) << c.key;
}

} // namespace
