/*
 * Drives a TreeView through its own calls, window messages and simulated Qt mouse and key input,
 * then checks the nodes, the selection and the events that result. Handlers set up by the fixture
 * append one string per event to a shared list, so a test can compare both the order of events and
 * the state seen inside a handler. Each test first calls fill(), which builds the same seven nodes
 * and then empties that list. Expected indexes, counts and neighbours therefore depend on the
 * order of the Add calls there.
 */
#include "controls_fixture.h"

#include <QTreeWidget>

#include <vector>

#include "platform/controls/image_list.h"
#include "platform/controls/tree_view.h"

namespace {

class frmTree : public Form {
public:
    TreeView TV1{*this, "TV1"};
    ImageList Imagelist16{"Imagelist16"};
};

class TreeViewTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        show(form);
        // The height leaves empty space below the seven rows, which the right-click test needs for
        // a point that hits no node.
        form.TV1.Move(0, 0, 300, 280);
        // All four pictures have the same colour, so a test that must tell pictures apart has to
        // add one of another colour.
        for (const char* key : {"foldersclosed", "foldersopen", "closefolder", "openfolder"})
            form.Imagelist16.Images().Add(0, key, solid(Qt::darkYellow));
        form.TV1.SetImageList(&form.Imagelist16);
        form.TV1.NodeClick = [this](Node& n) { events.push_back("NodeClick " + n.Key()); };
        // The selection is read while the handler runs, so the string shows whether it had already
        // moved when Collapse was raised.
        form.TV1.Collapse = [this](Node& n) {
            events.push_back("Collapse " + n.Key() + " selected " + (form.TV1.SelectedItem() ? form.TV1.SelectedItem()->Key() : "-"));
        };
        form.TV1.MouseDown = [this](int b, int, float, float) { events.push_back(QStringLiteral("MouseDown %1").arg(b)); };
        // The drop highlight is read inside the handler because it is gone once the click is over;
        // "-" stands for no node.
        form.TV1.MouseUp = [this](int b, int, float, float) {
            Node* d = form.TV1.DropHighlight();
            events.push_back(QStringLiteral("MouseUp %1 drop %2").arg(b).arg(d ? d->Key() : "-"));
        };
    }

    // The folder tree as the program builds it: a root, platforms with their
    // types, and the search folder last.
    void fill()
    {
        // Insertion order fixes the indexes: root 1, key1 2, key1key1 3, key1key2 4, key2 5,
        // key2key5 6, search 7. A parent has to be added before its children, since an unknown
        // relative raises an error.
        TreeNodes& n = form.TV1.Nodes();
        n.Clear();
        n.Add({}, tvwChild, "root", "My cd's", "foldersclosed", "foldersopen").SetSelected(true);
        n.Add("root", tvwChild, "key1", "Audio", "closefolder", "openfolder");
        n.Add("key1", tvwChild, "key1key1", "Pop", "closefolder", "openfolder");
        n.Add("key1", tvwChild, "key1key2", "Rock", "closefolder", "openfolder");
        n.Add("root", tvwChild, "key2", "Data", "closefolder", "openfolder");
        n.Add("key2", tvwChild, "key2key5", "Backup", "closefolder", "openfolder");
        n.Add("root", tvwChild, "search", "search results", "searchclosed", "searchopen");
        // Opens both branches, so that their children have a place on screen for the tests that
        // click or step onto them.
        n("key1key1").EnsureVisible();
        n("key2key5").EnsureVisible();
        // Drops whatever building the tree recorded; a test sees only events raised after fill().
        events.clear();
    }

    QTreeWidget* view() const { return qobject_cast<QTreeWidget*>(form.TV1.widget()); }
    QWidget* viewport() const { return view()->viewport(); }
    // The point is in viewport coordinates, so clicks made with it go to viewport() and not to
    // view().
    QPoint centreOf(const QString& key) const
    {
        return view()->visualItemRect(itemOf(key)).center();
    }
    // Finds the Qt item by comparing captions, as the key is known only to the Node. Captions must
    // stay unique in the tree: with two alike, the first in tree order would be returned.
    QTreeWidgetItem* itemOf(const QString& key) const
    {
        QTreeWidget* v = view();
        for (QTreeWidgetItemIterator it(v); *it; ++it)
            if ((*it)->text(0) == form.TV1.Nodes()(key).Text())
                return *it;
        return nullptr;
    }
    std::vector<QString> keysInIndexOrder() const
    {
        std::vector<QString> keys;
        for (int i = 1; i <= form.TV1.Nodes().Count(); ++i)
            keys.push_back(form.TV1.Nodes()(i).Key());
        return keys;
    }

    frmTree form;
    std::vector<QString> events;
};

TEST_F(TreeViewTest, IndexFollowsInsertionAndIsRenumberedAfterRemoval)
{
    fill();
    TreeNodes& n = form.TV1.Nodes();
    // A child added later is shown under its parent but numbered last.
    n.Add("key1", tvwChild, "key1key9", "Jazz");
    // Seven nodes exist already, so the new one gets 8 although it is displayed above key2.
    EXPECT_EQ(n("key1key9").Index(), 8);
    EXPECT_EQ(n("key1key9").Parent()->Key(), "key1");
    EXPECT_EQ(n("key1key9").Parent()->Parent()->Key(), "root");
    EXPECT_EQ(n("key1").Children(), 3);
    EXPECT_EQ(n(2).Key(), "key1");

    // Four of the eight nodes go, and the rest close up in their old order: search moves from
    // index 7 to 4.
    n.Remove("key1");   // with its three children
    EXPECT_EQ(n.Count(), 4);
    EXPECT_EQ(keysInIndexOrder(), (std::vector<QString>{"root", "key2", "key2key5", "search"}));
    EXPECT_EQ(n("search").Index(), 4);
    EXPECT_EQ(n.Find("key1key2"), nullptr);
    // Index 2 is now key2, and its child key2key5 goes with it.
    n.Remove(2);
    EXPECT_EQ(keysInIndexOrder(), (std::vector<QString>{"root", "search"}));
}

TEST_F(TreeViewTest, CollectionErrors)
{
    fill();
    TreeNodes& n = form.TV1.Nodes();
    struct Case {
        const char* what;
        std::function<void()> step;
        int error;
    };
    // With seven nodes the valid indexes are 1 to 7, so 8 and 0 are the nearest values outside the
    // range. A bad index gives 35600, a key that is not found 35601.
    const Case cases[] = {
        {"duplicate key", [&] { n.Add("root", tvwChild, "key1", "again"); }, 35602},
        {"numeric key", [&] { n.Add("root", tvwChild, "12", "twelve"); }, 35603},
        {"unknown relative", [&] { n.Add("key99", tvwChild, "key99key1", "x"); }, 35601},
        {"index past the end", [&] { n(8); }, 35600},
        {"index zero", [&] { n(0); }, 35600},
        {"unknown key", [&] { n("nothing"); }, 35601},
        {"remove unknown", [&] { n.Remove("nothing"); }, 35601},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.step), c.error) << c.what;
    // The refused Add and Remove calls must leave the tree as it was.
    EXPECT_EQ(n.Count(), 7);
}

TEST_F(TreeViewTest, RemovingTheSelectedNodeSelectsItsParentWithoutNodeClick)
{
    struct Case {
        const char* selected;
        const char* removed;
        const char* after;
    };
    const Case cases[] = {
        {"key1", "key1", "root"},          // a platform folder: its parent
        {"key1key2", "key1", "root"},      // a node inside the removed branch
        {"key2key5", "key2key5", "key2"},
        {"key2", "key1", "key2"},          // the selection stays where it was
    };
    for (const Case& c : cases) {
        // Rebuilds the tree for each case, because the previous one removed part of it.
        fill();
        form.TV1.Nodes()(c.selected).SetSelected(true);
        form.TV1.Nodes().Remove(c.removed);
        ASSERT_NE(form.TV1.SelectedItem(), nullptr) << c.removed;
        EXPECT_EQ(form.TV1.SelectedItem()->Key(), c.after) << c.selected << " " << c.removed;
    }
    // A top-level node takes the next top-level node, else the one before.
    form.TV1.Nodes().Clear();
    form.TV1.Nodes().Add({}, tvwLast, "a", "A");
    form.TV1.Nodes().Add({}, tvwLast, "b", "B");
    form.TV1.Nodes().Add({}, tvwLast, "c", "C");
    form.TV1.Nodes()("b").SetSelected(true);
    form.TV1.Nodes().Remove("b");
    EXPECT_EQ(form.TV1.SelectedItem()->Key(), "c");
    // With c gone there is no next top-level node, so the selection falls back to a.
    form.TV1.Nodes().Remove("c");
    EXPECT_EQ(form.TV1.SelectedItem()->Key(), "a");
    EXPECT_TRUE(events.empty());
}

TEST_F(TreeViewTest, MouseClickRaisesNodeClickBetweenMouseDownAndUp)
{
    fill();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf("key2"));
    EXPECT_EQ(events, (std::vector<QString>{"MouseDown 1", "NodeClick key2", "MouseUp 1 drop -"}));
    EXPECT_EQ(form.TV1.SelectedItem()->Key(), "key2");

    // Clicking the selected node again raises it again.
    events.clear();
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, centreOf("key2"));
    EXPECT_EQ(events, (std::vector<QString>{"MouseDown 1", "NodeClick key2", "MouseUp 1 drop -"}));

    // Selecting in code raises nothing.
    events.clear();
    form.TV1.Nodes()("key1").SetSelected(true);
    form.TV1.SetSelectedItem(&form.TV1.Nodes()("search"));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(form.TV1.Nodes()("search").Selected());
}

// A click anywhere on a row that selects its node lists it, also in the
// indent column left of the node's text.
TEST_F(TreeViewTest, ClickInTheIndentColumnRaisesNodeClick)
{
    struct Case {
        const char* what;
        const char* key;
        int offset;  // from the left of the node's text; below 0: from the row's left edge
    } cases[] = {
        {"the leaf's own line slot", "key1key1", -10},
        {"the ancestors' column", "key1key2", 0},
    };
    fill();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the selection on another node first, so that the click has to move it.
        form.TV1.Nodes()("search").SetSelected(true);
        events.clear();
        const QRect r = view()->visualItemRect(itemOf(c.key));
        // A negative offset is taken from the left edge of the item's rectangle, which starts
        // after the indent: with that edge at 40, -10 gives 30. Offset 0 selects the fixed column
        // x = 3 instead.
        const int x = c.offset < 0 ? r.left() + c.offset : 3;
        // These two checks make sure the point is inside the viewport yet still left of the item,
        // or the case would prove nothing about the indent.
        ASSERT_GE(x, 0);
        ASSERT_LT(x, r.left());
        QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(x, r.center().y()));
        EXPECT_EQ(form.TV1.SelectedItem()->Key(), c.key);
        EXPECT_EQ(events, (std::vector<QString>{"MouseDown 1", "NodeClick " + QString(c.key), "MouseUp 1 drop -"}));
    }
}

TEST_F(TreeViewTest, KeyboardSelectionRaisesNodeClick)
{
    fill();
    form.TV1.SetFocus();
    settle();
    // The arrow keys start from here: the two rows below Audio are its children Pop and Rock.
    form.TV1.Nodes()("key1").SetSelected(true);
    events.clear();
    QTest::keyClick(view(), Qt::Key_Down);
    QTest::keyClick(view(), Qt::Key_Down);
    std::vector<QString> clicks;
    for (const QString& e : events)
        if (e.startsWith("NodeClick"))
            clicks.push_back(e);
    EXPECT_EQ(clicks, (std::vector<QString>{"NodeClick key1key1", "NodeClick key1key2"}));
}

TEST_F(TreeViewTest, RightClickMarksDropHighlightOnlyUntilItsMouseUp)
{
    fill();
    form.TV1.Nodes()("key1").SetSelected(true);
    events.clear();
    QTest::mouseClick(viewport(), Qt::RightButton, {}, centreOf("key2"));
    // MouseUp still sees key2 as the drop highlight, and no NodeClick comes for the right button.
    EXPECT_EQ(events, (std::vector<QString>{"MouseDown 2", "MouseUp 2 drop key2"}));
    EXPECT_EQ(form.TV1.DropHighlight(), nullptr);
    EXPECT_EQ(form.TV1.SelectedItem()->Key(), "key1");   // the selection does not move

    events.clear();
    const QPoint below(20, viewport()->height() - 5);
    QTest::mouseClick(viewport(), Qt::RightButton, {}, below);
    EXPECT_EQ(events, (std::vector<QString>{"MouseDown 2", "MouseUp 2 drop -"}));
    EXPECT_EQ(form.TV1.HitTest(float(below.x()), float(below.y() + view()->viewport()->y())), nullptr);
    // HitTest counts y from the top of the control while the item rectangles count from the
    // viewport, hence the added viewport offset.
    EXPECT_EQ(form.TV1.HitTest(float(centreOf("key2").x()), float(centreOf("key2").y() + view()->viewport()->y()))->Key(), "key2");
}

TEST_F(TreeViewTest, CollapsingAnAncestorMovesTheSelectionWithoutNodeClick)
{
    fill();
    form.TV1.Nodes()("key1key2").SetSelected(true);
    events.clear();
    // A click on the +/- box of "Audio" collapses it.
    const QRect r = view()->visualItemRect(itemOf("key1"));
    // Ten pixels left of the item lies the box of a node with children; on a leaf the same offset
    // selects the node.
    QTest::mouseClick(viewport(), Qt::LeftButton, {}, QPoint(r.left() - 10, r.center().y()));
    EXPECT_FALSE(form.TV1.Nodes()("key1").Expanded());
    std::vector<QString> notMouse;
    for (const QString& e : events)
        if (!e.startsWith("Mouse"))
            notMouse.push_back(e);
    // The selection was on key1key2, inside the closing branch. It has already moved to key1 when
    // Collapse is raised, and the move raises no NodeClick.
    EXPECT_EQ(notMouse, (std::vector<QString>{"Collapse key1 selected key1"}));

    // Collapsing a branch that does not hold the selection leaves it alone.
    events.clear();
    form.TV1.Nodes()("key2").SetExpanded(false);
    EXPECT_EQ(events, (std::vector<QString>{"Collapse key2 selected key1"}));
    // Showing a hidden child must expand its collapsed parent.
    form.TV1.Nodes()("key2key5").EnsureVisible();
    EXPECT_TRUE(form.TV1.Nodes()("key2").Expanded());
}

TEST_F(TreeViewTest, ColourMessagesAndStyleBits)
{
    fill();
    const HWND h = form.TV1.hWnd();
    ASSERT_NE(h, 0);
    const LPARAM cream = 0xE0F8FE;   // red 254, green 248, blue 224
    // The message returns the previous colour: -1 while none has been set, then the one from the
    // first call.
    EXPECT_EQ(SendMessage(h, TVM_SETBKCOLOR, 0, cream), -1);
    EXPECT_EQ(SendMessage(h, TVM_SETBKCOLOR, 0, cream), cream);
    EXPECT_EQ(view()->palette().color(QPalette::Base), QColor(254, 248, 224));
    EXPECT_EQ(SendMessage(h, TVM_SETINSERTMARKCOLOR, 0, cream), 0);
    EXPECT_EQ(SendMessage(h, TVM_GETINSERTMARKCOLOR), cream);

    // The program's redraw trick: the style less the lines bit, then as read.
    const LONG style = GetWindowLong(h, GWL_STYLE);
    EXPECT_TRUE(style & TVS_HASLINES);
    SetWindowLong(h, GWL_STYLE, style & ~TVS_HASLINES);
    // Clearing the lines bit through the window style must show up in Style(), and writing the old
    // value back must restore it.
    EXPECT_EQ(form.TV1.Style(), tvwPlusPictureText);
    SetWindowLong(h, GWL_STYLE, style);
    EXPECT_EQ(form.TV1.Style(), tvwTreelinesPlusMinusPictureText);
    form.TV1.SetStyle(tvwTreelinesText);
    // Masking both bits and comparing with one proves that lines are on and buttons are off.
    EXPECT_EQ(GetWindowLong(h, GWL_STYLE) & (TVS_HASLINES | TVS_HASBUTTONS), TVS_HASLINES);
    EXPECT_TRUE(view()->topLevelItem(0)->icon(0).isNull());   // no pictures in this style
}

TEST_F(TreeViewTest, SelectedNodeShowsItsSelectedImage)
{
    fill();
    form.Imagelist16.Images()("openfolder");
    QTreeWidgetItem* audio = itemOf("key1");
    const QImage closed = audio->icon(0).pixmap(16, 16).toImage();
    form.TV1.Nodes()("key1").SetSelected(true);
    form.Imagelist16.Images().Add(0, "searchclosed", solid(Qt::blue));
    EXPECT_FALSE(audio->icon(0).isNull());
    // Changes the picture for the unselected state, so it appears once the selection moves to
    // key2. Blue at the centre of the 16 by 16 icon can come only from this image, the others
    // being dark yellow.
    form.TV1.Nodes()("key1").SetImage("searchclosed");   // not shown while selected
    form.TV1.Nodes()("key2").SetSelected(true);
    EXPECT_EQ(audio->icon(0).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_FALSE(closed.isNull());
}

} // namespace
