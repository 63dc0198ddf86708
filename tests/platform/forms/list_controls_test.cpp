/*
 * Checks selection, sorting and Click events of list boxes, combo boxes, check boxes and option
 * buttons placed on one form. ListBehaviour runs each of its tests twice through a ListControl
 * pointer, once on a combo box and once on a list box, so both must behave alike. The remaining
 * tests use the concrete controls and also send keys and mouse clicks to their Qt widgets, because
 * a choice by the user has to raise the same events as one made from code.
 */
#include "forms_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QTest>

#include <cstring>
#include <memory>

#include "platform/forms/check_box.h"
#include "platform/forms/combo_box.h"
#include "platform/forms/list_box.h"
#include "platform/forms/option_button.h"
#include "platform/forms/frame.h"
#include "platform/runtime/error.h"

namespace {

class frmLists : public Form {
public:
    // cmbList and lstSorted pass a final true and are the lists on which the shared tests expect
    // sorted order; cmbEdit goes without it.
    ComboBox cmbList{*this, "cmbList", -1, vbComboDropdownList, true};
    ComboBox cmbEdit{*this, "cmbEdit", -1, vbComboDropdown};
    ListBox lstSorted{*this, "lstSorted", -1, true};
    CheckBox chk{*this, "chk"};
    Frame fra{*this, "fra"};
    // Members are constructed in the order of declaration, so fra has to stand before the buttons
    // that take it as their container.
    OptionButton optA{fra, "optA"};
    OptionButton optB{fra, "optB"};
    OptionButton optOther{*this, "optOther"};  // another container, another group
};

// The list behaviours combo boxes and list boxes share.
class ListBehaviour : public FormsTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        form = &Forms::Get<frmLists>();
        form->Show();
        // True selects the list box. The cast gives both branches the common type that the
        // conditional needs.
        list = GetParam() ? static_cast<ListControl*>(&form->lstSorted) : &form->cmbList;
        list->Click = [this]() { ++clicks; };
    }
    frmLists* form = nullptr;
    // Points to a member of form, so it is valid no longer than the form itself.
    ListControl* list = nullptr;
    int clicks = 0;
};

TEST_P(ListBehaviour, SortedAddReportsWhereTheEntryLanded)
{
    struct Case {
        const char* text;
        int newIndex;
    };
    // alphabetical without regard to case; an equal entry goes after the others
    const Case cases[] = {{"Sony", 0}, {"apple", 0}, {"Philips", 1}, {"zeta", 3}, {"SONY", 3}, {"b", 1}};
    for (const Case& c : cases) {
        // After Sony, apple, Philips and zeta the list is apple, Philips, Sony, zeta. SONY equals
        // Sony without regard to case, so it goes behind it at 3; b then lands at 1 and pushes the
        // others down.
        list->AddItem(c.text);
        EXPECT_EQ(list->NewIndex(), c.newIndex) << c.text;
        // The number is derived from the text, 5000 for apple and 7000 for Philips, so data left
        // behind by a later insertion would be noticed.
        list->SetItemData(list->NewIndex(), int32_t(std::strlen(c.text)) * 1000);
    }
    const QStringList expected{"apple", "b", "Philips", "Sony", "SONY", "zeta"};
    for (int i = 0; i < list->ListCount(); ++i) {
        EXPECT_EQ(list->List(i), expected[i]);
        EXPECT_EQ(list->ItemData(i), expected[i].size() * 1000) << "data stays with its entry";
    }
    EXPECT_EQ(list->ListIndex(), -1) << "adding selects nothing";
    EXPECT_EQ(clicks, 0);
    // Sorting would put "aaa" at 0, so 5 can come from nothing but the position given.
    list->AddItem("aaa", 5);
    EXPECT_EQ(list->NewIndex(), 5) << "an explicit position is kept even when sorted";
}

TEST_P(ListBehaviour, SettingListIndexRaisesClickBeforeTheNextStatement)
{
    for (const char* t : {"a", "b", "c"})
        list->AddItem(t);
    // -2 is not an index the list reports, so a Click that never ran could not pass for a correct
    // one.
    int seenInClick = -2;
    list->Click = [&]() {
        ++clicks;
        seenInClick = list->ListIndex();
    };
    list->SetListIndex(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(seenInClick, 1);
    list->SetListIndex(1);
    EXPECT_EQ(clicks, 2) << "the same position raises Click again";
    // Three entries have positions 0 to 2. The value 3 is the first past the end, and -2 lies
    // below the -1 that stands for no selection.
    EXPECT_THROW(list->SetListIndex(3), RtError);
    EXPECT_THROW(list->SetListIndex(-2), RtError);
}

TEST_P(ListBehaviour, RemoveClearAndReplaceKeepTheSelectionRight)
{
    for (const char* t : {"a", "b", "c", "d"})
        list->AddItem(t);
    list->SetListIndex(2);  // "c"
    clicks = 0;
    list->RemoveItem(0);
    EXPECT_EQ(list->ListIndex(), 1) << "the selected entry moved up";
    EXPECT_EQ(list->List(list->ListIndex()), "c");
    // The list is now b, c, d with c selected at 1, so this removes the selected entry itself.
    list->RemoveItem(1);
    EXPECT_EQ(list->ListIndex(), -1) << "removing the selected entry leaves none";
    list->SetList(0, "zz");
    EXPECT_EQ(list->List(0), "zz") << "replaced in place, not sorted again";
    EXPECT_EQ(list->List(1), "d");
    EXPECT_EQ(list->List(7), "") << "reading past the end gives nothing";
    // Two entries are left, zz and d, so 2 is the first invalid position. List returns empty text
    // past the end, while RemoveItem and ItemData throw.
    EXPECT_THROW(list->RemoveItem(2), RtError);
    EXPECT_THROW(list->ItemData(2), RtError);
    list->SetListIndex(0);
    // Selecting an entry raised a Click, so the counter is reset to measure Clear alone.
    clicks = 0;
    list->Clear();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(list->ListIndex(), -1);
    EXPECT_EQ(clicks, 0) << "Clear raises no Click";
}

// The names given here must agree with the choice made in SetUp, or a failure would be reported
// under the wrong control.
INSTANTIATE_TEST_SUITE_P(ComboAndList, ListBehaviour, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "ListBox" : "ComboBox"; });

using ControlsTest = FormsTest;

TEST_F(ControlsTest, UserChoiceRaisesClick)
{
    frmLists& f = Forms::Get<frmLists>();
    f.Show();
    int comboClicks = 0, listClicks = 0;
    f.cmbList.Click = [&]() { ++comboClicks; };
    f.lstSorted.Click = [&]() { ++listClicks; };
    for (const char* t : {"a", "b", "c"}) {
        f.cmbList.AddItem(t);
        f.lstSorted.AddItem(t);
    }
    f.cmbList.SetFocus();
    // Nothing is selected yet, so the first Down goes to entry 0.
    QTest::keyClick(f.cmbList.widget(), Qt::Key_Down);
    EXPECT_EQ(comboClicks, 1);
    EXPECT_EQ(f.cmbList.ListIndex(), 0);
    EXPECT_EQ(f.cmbList.Text(), "a");

    // The cast is unchecked and relies on the list box being built on a QListView.
    auto* view = static_cast<QListView*>(f.lstSorted.widget());
    const QRect second = view->visualRect(view->model()->index(1, 0));
    // A scrolling view gets its mouse events on the viewport, and visualRect uses the viewport's
    // coordinates, so the click is sent there.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(listClicks, 1);
    EXPECT_EQ(f.lstSorted.ListIndex(), 1);
}

TEST_F(ControlsTest, DropDownComboTypingRaisesChangeAndLeavesNoSelection)
{
    frmLists& f = Forms::Get<frmLists>();
    f.Show();
    for (const char* t : {"0", "1", "2"})
        f.cmbEdit.AddItem(t);
    EXPECT_EQ(f.cmbEdit.Text(), "") << "the first entry does not fill the text";
    f.cmbEdit.SetListIndex(2);
    EXPECT_EQ(f.cmbEdit.Text(), "2");
    int changes = 0;
    f.cmbEdit.Change = [&]() { ++changes; };
    f.cmbEdit.SetFocus();
    QLineEdit* edit = static_cast<QComboBox*>(f.cmbEdit.widget())->lineEdit();
    // With the 2 selected, the first key replaces it and the second appends: 2, 1, 17. That makes
    // two changes, and passing through 1, which is also an entry, leaves nothing selected.
    edit->selectAll();
    QTest::keyClicks(edit, "17");
    EXPECT_EQ(f.cmbEdit.Text(), "17");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(f.cmbEdit.ListIndex(), -1);
    f.cmbEdit.AddItem("3");
    EXPECT_EQ(f.cmbEdit.Text(), "17") << "adding keeps the typed text";
    f.cmbEdit.Clear();
    EXPECT_EQ(f.cmbEdit.Text(), "") << "Clear empties the text too";

    f.cmbList.AddItem("Audio");
    // This style takes no free text: SetText has to match an entry, and the match ignores case, so
    // "audio" selects "Audio".
    EXPECT_THROW(f.cmbList.SetText("Video"), RtError);
    f.cmbList.SetText("audio");
    EXPECT_EQ(f.cmbList.ListIndex(), 0);
}

TEST_F(ControlsTest, CheckBoxValueChangeRaisesClickFromCodeAndMouse)
{
    frmLists& f = Forms::Get<frmLists>();
    f.Show();
    std::vector<int> seen;
    f.chk.Click = [&]() { seen.push_back(f.chk.Value()); };
    f.chk.SetValue(vbChecked);
    f.chk.SetValue(vbChecked);
    f.chk.SetEnabled(false);
    f.chk.SetValue(vbUnchecked);
    EXPECT_EQ(f.chk.Value(), vbUnchecked);
    f.chk.SetEnabled(true);
    f.chk.SetValue(vbChecked);
    EXPECT_FALSE(f.chk.Value() == vbUnchecked) << "a disabled box keeps the value code gives it";
    // The click goes near the left edge at half height, where the box itself is drawn.
    QTest::mouseClick(f.chk.widget(), Qt::LeftButton, {}, QPoint(5, f.chk.widget()->height() / 2));
    // Setting vbChecked a second time adds nothing, because the value did not change. The entries
    // are checked, unchecked while disabled, checked again, and the mouse click.
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 0}));
    EXPECT_THROW(f.chk.SetValue(3), RtError);
}

TEST_F(ControlsTest, OptionButtonsExcludeEachOtherPerContainer)
{
    frmLists& f = Forms::Get<frmLists>();
    f.Show();
    int clicksB = 0;
    f.optB.Click = [&]() { ++clicksB; };
    // optOther sits directly on the form and the other two sit in fra, so selecting optA must not
    // clear it.
    f.optOther.SetValue(true);
    f.optA.SetValue(true);
    EXPECT_TRUE(f.optOther.Value()) << "another container is another group";
    f.optB.SetValue(true);
    EXPECT_FALSE(f.optA.Value());
    EXPECT_EQ(clicksB, 1);
    f.optB.SetValue(true);
    EXPECT_EQ(clicksB, 1) << "already selected";
}

} // namespace
