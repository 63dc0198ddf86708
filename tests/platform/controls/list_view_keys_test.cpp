/*
 * Sends real key presses to the table widget inside a list view and checks which row becomes
 * selected and which one ItemClick reports. SetUp shows a form with five rows keyed "id1" to "id5"
 * and a handler that keeps the key of the latest ItemClick. Each case then places the current
 * cell, clears that record, presses the key and compares both results with the expected key.
 */
#include "controls_fixture.h"

#include <QTableView>

#include "platform/controls/list_view.h"

namespace {

class frmKeyList : public Form {
public:
    ListView ListView1{*this, "ListView1"};
};

class ListViewKeysTest : public ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        show(form, 600, 400);
        ListView& lv = form.ListView1;
        lv.Move(0, 0, 580, 380);
        for (const char* caption : {"Title", "By", "Type"})
            lv.ColumnHeaders().Add(0, {}, caption);
        for (int i = 1; i <= 5; ++i) {
            ListItem& item = lv.ListItems().Add(0, QStringLiteral("id%1").arg(i), QStringLiteral("Title %1").arg(i));
            item.SetSubItems(1, "Someone");
            item.SetSubItems(2, "Type");
        }
        lv.ItemClick = [this](ListItem& i) { clicked = i.Key(); };
        lv.SetFocus();
        settle();
    }
    QTableView* table() const { return qobject_cast<QTableView*>(form.ListView1.widget()); }

    frmKeyList form;
    QString clicked;
};

// Home and End go to the first and the last title, with or without Ctrl.
TEST_F(ListViewKeysTest, HomeAndEndMoveToTheFirstAndLastTitle)
{
    struct Case {
        const char* what;
        // Counted from 1 like the list's items, so the model row is one less: 3 starts on model
        // row 2.
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* to;
    } cases[] = {
        {"Home", 3, Qt::Key_Home, Qt::NoModifier, "id1"},
        {"End", 2, Qt::Key_End, Qt::NoModifier, "id5"},
        {"Ctrl+Home", 4, Qt::Key_Home, Qt::ControlModifier, "id1"},
        {"Ctrl+End", 1, Qt::Key_End, Qt::ControlModifier, "id5"},
    };
    ListView& lv = form.ListView1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // start from a row and a column other than the first
        table()->setCurrentIndex(table()->model()->index(c.from - 1, 1));
        // Forgets whatever placing the start cell reported, so that the value compared below can
        // only come from the key press.
        clicked.clear();
        QTest::keyClick(table(), c.key, c.modifiers);
        ASSERT_NE(lv.SelectedItem(), nullptr);
        EXPECT_EQ(lv.SelectedItem()->Key(), c.to);
        EXPECT_EQ(clicked, c.to);
        EXPECT_TRUE(lv.SelectedItem()->Selected());
    }
}

} // namespace
