#include "editors/title_editor.h"

#include <QImage>
#include <QVariant>

#include "core/lookup_maintenance.h"
#include "core/main_window.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "editors/tracks_listing_editor.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "resources/resource_index.h"

namespace {

// Layout figures are pixels; this turns them into the twips that Move takes.
constexpr int kPx = TwipsPerPixel;

// Combo1's places.
constexpr int16_t kPlatformList = 0;
// These numbers are more than names: LayOut derives each lookup list's row from its number, and
// kListTexts is read by it.
constexpr int16_t kVendorList = 1;
constexpr int16_t kTypeList = 2;
constexpr int16_t kSpecificList = 3;
constexpr int16_t kMediatypeList = 4;
// From here on the lists hold fixed numbers instead of database rows and have no picker buttons.
// SetTexts sorts the lists up to kMediatypeList, so a new lookup list has to come before this one.
constexpr int16_t kRatingList = 5;
constexpr int16_t kDiscsList = 6;

// The parent key that marks a platform folder; a type folder has it as its grandparent's key.
const QString kRootKey = QStringLiteral("root");

struct ListText {
    const char* label;
    const char* labelTip;
    const char* listTip;
};

// One entry per Combo1 place, read by index in SetTexts, so the order must follow the constants
// above.
const ListText kListTexts[7] = {
    {"Platform", "Name for a main category",
     "This list contains all platforms that are available (e.g., music, dvd, playstation, etc.)"},
    {"by", "Artist, vendor or publisher that belongs to the selected platform",
     "This list contains all artists / vendors that belong to the selected platform (e.g., Orla Penwick)"},
    {"Type", "A sub-category for the selected platform",
     "This list contains all types that belong to the selected platform (e.g., normal audio cd's or mp3-converted)"},
    {"Specific item",
     "Provides more detailed information about the available sub-items that go with the selected type",
     "This list contains all specific items that belong to the selected type (e.g., jazz, blues, etc.)"},
    {"Mediatype", "Types of storage that are used in your cd-collection",
     "This list contains all mediatypes that are used for storage (e.g., dvd, cd, etc.)"},
    {"Rating", "Give your a cd-title a rating", "A lookup list that contains the different ratings for your cd-title"},
    {"Nr cd's", "Number of cd's that belong to the cd-title",
     "A lookup list that contains the number of cd's for your cd-title"},
};

// The picker arrays in the order of their lists' rows, with their tooltips.
struct PickerText {
    int16_t list;
    const char* array;
    // In the order add, rename, delete, which are the button indexes 0, 1 and 2 that Picker_Click
    // tests.
    const char* tips[3];
};

// SetUpPickers pairs these rows by position with its own table of button arrays; a row moved here
// has to be moved there too.
const PickerText kPickerTexts[5] = {
    {kPlatformList, "cmdPlatform",
     {"Add a new platform", "Change the name of the selected platform", "Delete the selected platform"}},
    {kVendorList, "cmdVendor",
     {"Add a vendor / artist for the selected platform", "Change the name of the selected vendor / artist",
      "Delete the selected vendor / artist"}},
    {kTypeList, "cmdType",
     {"Add a new type to the selected platform", "Change the name of the selected type",
      "Delete the selected type"}},
    {kSpecificList, "cmdSpecific",
     {"Add a new specific item to the selected type", "Change the name of the selected specific item",
      "Delete the selected specific item"}},
    {kMediatypeList, "cmdMediatype",
     {"Add a new mediatype", "Change the name of the selected mediatype", "Delete the selected mediatype"}},
};

// Converts the UTF-8 literals of the tables and resource paths; no translation takes place.
QString Tr(const char* text)
{
    return QString::fromUtf8(text);
}

// The settings all fifteen picker buttons are saved with: no caption, a plain
// button with no frame when up, a raised inner frame when hovered and a
// sunken outer one when pressed, its magenta pixels shown in the button face.
// OnHover, DownColor and PictureBackColor are left at their stored defaults.
PropertyBag PickerSettings(const res::StatePictures& pictures, const QString& displayName)
{
    // Colours with the top bit set are system colours and do not fit a positive int, so they are
    // stored as negative numbers: 0x80000010 becomes -2147483632, with the same bits.
    const auto colour = [](uint32_t c) { return QVariant(int(int32_t(c))); };
    const auto picture = [](const char* path) { return QVariant::fromValue(QImage(Tr(path))); };
    PropertyBag bag;
    // The third argument is the property's default, here the button's own display name. The empty
    // caption differs from it and therefore has to be given explicitly.
    bag.WriteProperty(QStringLiteral("Caption"), QString(), displayName);
    bag.WriteProperty(QStringLiteral("Alignment"), 1, 0);
    bag.WriteProperty(QStringLiteral("HoverColor"), colour(0xFFFFFF), colour(0xFF0000));
    bag.WriteProperty(QStringLiteral("ForeColor"), colour(0xFFFFFF), colour(0));
    bag.WriteProperty(QStringLiteral("SkinDisabledText"), colour(0x80000010), colour(0));
    bag.WriteProperty(QStringLiteral("SkinHighlight"), colour(0x80000014), colour(0));
    bag.WriteProperty(QStringLiteral("OnUp"), 0, 4);
    bag.WriteProperty(QStringLiteral("OnDown"), 2, 10);
    bag.WriteProperty(QStringLiteral("Style"), 1, 0);
    bag.WriteProperty(QStringLiteral("MaskColor"), colour(res::kPickerMaskColor), colour(0x8000000F));
    bag.WriteProperty(QStringLiteral("UseMaskColor"), true, false);
    bag.WriteProperty(QStringLiteral("Picture"), picture(pictures.normal), QVariant());
    bag.WriteProperty(QStringLiteral("PictureHover"), picture(pictures.hover), QVariant());
    bag.WriteProperty(QStringLiteral("PictureDown"), picture(pictures.down), QVariant());
    return bag;
}

} // namespace

// WireEvents comes last, so nothing the earlier steps put into the controls can reach a handler of
// this form.
frmEdit::frmEdit()
{
    LayOut();
    SetTexts();
    SetUpPickers();
    SetTabOrder();
    WireEvents();
}

frmEdit::~frmEdit() = default;

// Controls inside a frame are placed from the frame's corner: the platform list at 22 appears at
// 212 + 22 = 234 in the window.
void frmEdit::LayOut()
{
    Move(0, 0, 528 * kPx, 462 * kPx);

    Frame2.Move(8 * kPx, 6 * kPx, 504 * kPx, 200 * kPx);
    lblTitleCaption.Move(12 * kPx, 26 * kPx, 92 * kPx, 17 * kPx);
    txtTitle.Move(110 * kPx, 22 * kPx, 380 * kPx, 22 * kPx);
    lblLabelCaption.Move(12 * kPx, 54 * kPx, 92 * kPx, 17 * kPx);
    Text2.Move(110 * kPx, 50 * kPx, 220 * kPx, 22 * kPx);
    lblMemoCaption.Move(12 * kPx, 82 * kPx, 92 * kPx, 17 * kPx);
    Memo.Move(110 * kPx, 78 * kPx, 380 * kPx, 64 * kPx);
    lblCreatedCaption.Move(12 * kPx, 150 * kPx, 92 * kPx, 17 * kPx);
    lblCreated.Move(110 * kPx, 150 * kPx, 110 * kPx, 17 * kPx);
    lblModifiedCaption.Move(236 * kPx, 150 * kPx, 96 * kPx, 17 * kPx);
    lblModified.Move(336 * kPx, 150 * kPx, 110 * kPx, 17 * kPx);
    cmdTracks.Move(110 * kPx, 168 * kPx, 220 * kPx, 24 * kPx);

    Frame1.Move(8 * kPx, 212 * kPx, 504 * kPx, 206 * kPx);
    // One row per lookup list, its three pickers beside it; rating and number
    // of discs share the last row.
    for (const PickerText& p : kPickerTexts) {
        // Rows are 30 pixels apart, which puts the platform at 22 and the media type at 22 + 30 *
        // 4 = 142. SetUpPickers repeats this formula, so a change here must be made there as well.
        // Labels sit 4 pixels lower to line up with the text in the boxes.
        const int y = 22 + 30 * p.list;
        lblList(p.list).Move(12 * kPx, (y + 4) * kPx, 92 * kPx, 17 * kPx);
        Combo1(p.list).Move(110 * kPx, y * kPx, 250 * kPx, 23 * kPx);
    }
    // The row after the media type, at 172. The boxes end at 172 + 23 = 195, inside the frame's
    // height of 206.
    const int lastRow = 22 + 30 * 5;
    lblList(kRatingList).Move(12 * kPx, (lastRow + 4) * kPx, 92 * kPx, 17 * kPx);
    Combo1(kRatingList).Move(110 * kPx, lastRow * kPx, 70 * kPx, 23 * kPx);
    lblList(kDiscsList).Move(200 * kPx, (lastRow + 4) * kPx, 60 * kPx, 17 * kPx);
    Combo1(kDiscsList).Move(262 * kPx, lastRow * kPx, 60 * kPx, 23 * kPx);

    cmdOK.Move(336 * kPx, 426 * kPx, 84 * kPx, 26 * kPx);
    cmdCancel.Move(428 * kPx, 426 * kPx, 84 * kPx, 26 * kPx);
}

void frmEdit::SetTexts()
{
    Frame2.SetCaption(QStringLiteral("CD"));
    lblTitleCaption.SetCaption(QStringLiteral("Title"));
    lblTitleCaption.SetToolTipText(QStringLiteral("The title for the cd"));
    txtTitle.SetText(QString());
    txtTitle.SetToolTipText(QStringLiteral("Enter a title for the cd"));
    lblLabelCaption.SetCaption(QStringLiteral("Jewelcase label"));
    lblLabelCaption.SetToolTipText(QStringLiteral("A label that you used on the jewelcase for identification"));
    Text2.SetText(QString());
    Text2.SetToolTipText(QStringLiteral("Enter a label that you used on the jewelcase for identification"));
    lblMemoCaption.SetCaption(QStringLiteral("Memo"));
    lblMemoCaption.SetToolTipText(QStringLiteral("A note regarding your cd-title"));
    Memo.SetText(QString());
    Memo.SetToolTipText(QStringLiteral("Enter a memo regarding this cd-title"));
    const QString createdTip = QStringLiteral("The date that the information was added to your database");
    const QString modifiedTip = QStringLiteral("The date that the cd-title information was last changed");
    lblCreatedCaption.SetCaption(QStringLiteral("Created: "));
    lblCreatedCaption.SetToolTipText(createdTip);
    lblCreated.SetCaption(QString());
    lblCreated.SetToolTipText(createdTip);
    lblModifiedCaption.SetCaption(QStringLiteral("Last modified: "));
    lblModifiedCaption.SetToolTipText(modifiedTip);
    lblModified.SetCaption(QString());
    lblModified.SetToolTipText(modifiedTip);
    cmdTracks.SetCaption(QStringLiteral("Enter audio tracks here..."));
    cmdTracks.SetToolTipText(
        QStringLiteral("Click here to enter audiotracks (music-cd's) or your listing (pc-cd's)"));
    // Stays off until Combo1_Click meets one of the two platforms that have tracks or a listing.
    cmdTracks.SetEnabled(false);

    Frame1.SetCaption(QStringLiteral("General"));
    for (int16_t i = 0; i < 7; ++i) {
        lblList(i).SetCaption(Tr(kListTexts[i].label));
        lblList(i).SetToolTipText(Tr(kListTexts[i].labelTip));
        Combo1(i).SetToolTipText(Tr(kListTexts[i].listTip));
        // the lookup lists keep alphabetical order; rating and discs keep theirs
        Combo1(i).SetSorted(i <= kMediatypeList);
    }
    // Each of these needs a choice in another list first. Combo1_Click enables them when it has
    // filled them.
    Combo1(kVendorList).SetEnabled(false);
    Combo1(kTypeList).SetEnabled(false);
    Combo1(kSpecificList).SetEnabled(false);
    // Runs downwards, so a rating stands at row 100 - rating. Form_Load and SelectExtraNumber both
    // depend on this order.
    for (int rating = 100; rating >= 0; --rating) {
        Combo1(kRatingList).AddItem(QString::number(rating));
        Combo1(kRatingList).SetItemData(Combo1(kRatingList).NewIndex(), rating);
    }
    // Runs upwards from 1, so row 0 is one disc, the default that Form_Load selects.
    for (int discs = 1; discs <= 12; ++discs) {
        Combo1(kDiscsList).AddItem(QString::number(discs));
        Combo1(kDiscsList).SetItemData(Combo1(kDiscsList).NewIndex(), discs);
    }

    cmdOK.SetCaption(QStringLiteral("&Update"));
    cmdOK.SetToolTipText(QStringLiteral(
        "When you're done making changes, click here to update or add the information to your database"));
    cmdCancel.SetCaption(QStringLiteral("Cancel"));
    cmdCancel.SetToolTipText(QStringLiteral("Click here if you want to discard any changes"));
}

void frmEdit::SetUpPickers()
{
    // Same order as kPickerTexts, because the loop uses one index for both tables.
    ControlArray<ctlGoldButton>* arrays[5] = {&cmdPlatform, &cmdVendor, &cmdType, &cmdSpecific, &cmdMediatype};
    // The picture order fixes what a button index looks like, and has to agree with the commands
    // in Picker_Click: 0 adds, 1 renames, 2 deletes.
    const res::StatePictures* pictures[3] = {&res::kPickerAdd, &res::kPickerRename, &res::kPickerDelete};
    for (int a = 0; a < 5; ++a) {
        const PickerText& p = kPickerTexts[a];
        const int y = 22 + 30 * p.list;
        for (int16_t i = 0; i < 3; ++i) {
            ctlGoldButton& b = (*arrays[a])(i);
            // The first button starts 6 pixels after the list, which ends at 110 + 250 = 360. The
            // three stand at 366, 392 and 418.
            b.Move((366 + 26 * i) * kPx, y * kPx, 24 * kPx, 23 * kPx);
            // The settings are built anew for each button because the caption's default is that
            // button's own display name.
            b.ReadProperties(PickerSettings(*pictures[i], b.Ambient().DisplayName));
            b.SetToolTipText(Tr(p.tips[i]));
        }
    }
}

void frmEdit::SetTabOrder()
{
    // Frames hold controls but take no focus themselves.
    Frame1.SetTabStop(false);
    Frame2.SetTabStop(false);
    // This is the order the Tab key follows, not the order of the list numbers: the media type
    // comes before the specific item, and the disc count before the rating.
    Control* order[] = {&txtTitle,          &Text2,          &Memo,           &cmdTracks,
                        &Combo1(0),         &Combo1(1),      &Combo1(2),      &Combo1(4),
                        &Combo1(3),         &Combo1(6),      &Combo1(5),      &cmdOK,
                        &cmdCancel};
    // The counter runs on through both loops. The 13 controls above take 0 to 12 and the pickers
    // 13 to 27, so every picker comes after the Cancel button.
    int next = 0;
    for (Control* c : order)
        c->SetTabIndex(next++);
    for (auto* array : {&cmdPlatform, &cmdVendor, &cmdType, &cmdSpecific, &cmdMediatype})
        array->ForEach([&](ctlGoldButton& b) { b.SetTabIndex(next++); });
}

void frmEdit::WireEvents()
{
    // One handler serves all seven lists; the index passed on tells it which list was clicked.
    Combo1.On(&ComboBox::Click, [this](int index) { Combo1_Click(int16_t(index)); });
    const std::pair<ControlArray<ctlGoldButton>*, int16_t> pickers[] = {
        {&cmdPlatform, kPlatformList}, {&cmdVendor, kVendorList},       {&cmdType, kTypeList},
        {&cmdSpecific, kSpecificList}, {&cmdMediatype, kMediatypeList},
    };
    for (const auto& [array, list] : pickers) {
        // A structured binding cannot be captured by a lambda in C++17, so the number is copied to
        // a plain variable first.
        const int16_t listIndex = list;
        array->On(&ctlGoldButton::Click, [this, listIndex](int index) { Picker_Click(listIndex, int16_t(index)); });
    }
    cmdTracks.Click = [this]() { cmdTracks_Click(); };
    cmdCancel.Click = [this]() { cmdCancel_Click(); };
    cmdOK.Click = [this]() { cmdOK_Click(); };

    for (TextBox* box : {&txtTitle, &Text2, &Memo}) {
        const bool enterRunsOK = box != &Memo;  // Enter is a line break in the memo
        // The handlers work as a pair: a key going down in a box clears m_bIgnoreKeyUp, and only
        // then does its release count.
        box->KeyDown = [this](int&, int) { TextBox_KeyDown(); };
        box->KeyUp = [this, enterRunsOK](int& keyCode, int) { TextBox_KeyUp(keyCode, enterRunsOK); };
    }
}

// ---- Loading ----

void frmEdit::Form_Load()
{
    m_bIgnoreKeyUp = false;
    // The limits come from shared values and are applied one by one, so a failure with one box
    // does not keep the other from getting its limit.
    ResumeNext([this]() { txtTitle.SetMaxLength(gMaxLenTitle); });
    ResumeNext([this]() { Text2.SetMaxLength(gMaxLenLabel); });
    m_bTracksOpened = false;
    // Both texts must be set before a platform is selected, because Combo1_Click copies one of
    // them to the tracks button.
    TracksCaption = QStringLiteral("Enter audiotracks here...");
    ListingCaption = QStringLiteral("Enter listing here...");

    // Only the two lists that depend on no other choice are filled here.
    FillList(kPlatformList, QStringLiteral("select * from platform order by nmplatform"), QStringLiteral("nmplatform"),
             QStringLiteral("idplatform"));
    FillList(kMediatypeList, QStringLiteral("select * from mediatype order by nmmediatype"),
             QStringLiteral("nmmediatype"), QStringLiteral("idmediatype"));

    // Defaults for a new title. They are set before LoadTitle, which overrides them with stored
    // values and leaves them standing where a number is null.
    ResumeNext([this]() { Combo1(kDiscsList).SetListIndex(0); });
    // Ratings run down from 100, so row 25 is the rating 75.
    ResumeNext([this]() { Combo1(kRatingList).SetListIndex(25); });
    ResumeNext([this]() { Combo1(kMediatypeList).SetListIndex(0); });
    // Both dates start as today. An existing title replaces them, except where the stored date is
    // null.
    const QString today = ShortDateText(Today());
    lblCreated.SetCaption(today);
    lblModified.SetCaption(today);

    if (!gEditingTitle) {
        SetCaption(QStringLiteral("Add Title"));
        cmdOK.SetCaption(QStringLiteral("&Add"));
        PreselectFromFolder();
    } else {
        SetCaption(QStringLiteral("Edit Title"));
        cmdOK.SetCaption(QStringLiteral("&Update"));
        LoadTitle();
    }

    SetMousePointer(vbArrow);
}

// Adds every row's name with its id to a list; a failing query ends the fill
// with what it has, so the window stays usable.
void frmEdit::FillList(int16_t index, const QString& sql, const QString& nameField, const QString& idField)
{
    ResumeNext([&]() {
        ChoiceList& list = Combo1(index);
        // One pass from start to end is all the loop makes, so a forward-only recordset is enough.
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenForwardOnly);
        for (; !rs->Eof(); rs->MoveNext()) {
            list.AddItem(rs->Fields(nameField).Value().toString());
            // The lookup lists are sorted, so the new name may land in any row. NewIndex gives
            // that row, and the id has to be attached there.
            list.SetItemData(list.NewIndex(), CLng(rs->Fields(idField).Value()));
        }
    });
}

bool frmEdit::SelectByItemData(int16_t index, const Variant& value)
{
    // A field without a value selects nothing and leaves the current row alone. Text that is no
    // number makes CLng below fail, which is why callers run this inside ResumeNext.
    if (value.isNull() || value.isEmpty())
        return false;
    const int32_t wanted = CLng(value);
    ChoiceList& list = Combo1(index);
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.ItemData(i) == wanted) {
            // For a platform or type this also triggers Combo1_Click and so loads the lists below
            // it.
            list.SetListIndex(i);
            return true;
        }
    return false;
}

// Inserts a number that the fixed lists lack, then selects it. With discs 1 to 12, a 15 passes all
// twelve rows and goes in at 12, the end. With ratings 100 to 0, a 120 stops at once and goes in
// at 0, the top.
void frmEdit::SelectExtraNumber(int16_t index, int32_t value)
{
    ChoiceList& list = Combo1(index);
    // The fixed lists run one way (rating down, discs up); the number goes
    // where that order puts it.
    const bool rising = list.ListCount() < 2 || list.ItemData(0) < list.ItemData(1);
    int at = 0;
    while (at < list.ListCount() && (rising ? list.ItemData(at) < value : list.ItemData(at) > value))
        ++at;
    // The position is given explicitly, which works because the rating and disc lists are not
    // sorted by the control.
    list.AddItem(QString::number(value), at);
    list.SetItemData(list.NewIndex(), value);
    list.SetListIndex(list.NewIndex());
}

void frmEdit::PreselectFromFolder()
{
    if (!Forms::IsLoaded<frmMain>())
        return;
    // With no folder selected, or with the top one, the new title starts without a platform.
    const Node* node = Forms::Get<frmMain>().TV1.SelectedItem();
    if (!node || node->Key() == kRootKey)
        return;
    const QString key = node->Key();
    const Node* parent = node->Parent();
    // Zero means nothing found. A conversion that fails leaves it so, and the tests at the end
    // then skip the selection.
    int32_t platformId = 0;
    int32_t typeId = 0;
    if (parent && parent->Key() == kRootKey) {
        // a platform folder; "search" is no number and preselects nothing
        ResumeNext([&]() { platformId = CLng(Variant(Mid(key, 4))); });
    } else if (parent && parent->Parent() && parent->Parent()->Key() == kRootKey) {
        // Mid counts from 1, so position 4 skips the three leading characters: "abc12" gives 12.
        ResumeNext([&]() { platformId = CLng(Variant(Mid(parent->Key(), 4))); });
        // A type key is the platform key, three characters and the type id. For "abc12def7" below
        // "abc12" the length left is 9 - 5 - 3 = 1, so the last character, 7, is the id.
        ResumeNext([&]() { typeId = CLng(Variant(Right(key, int(key.length() - parent->Key().length() - 3)))); });
    }
    // The platform goes first: its click handler fills the type list, and without that the search
    // for the type below would find nothing.
    if (platformId >= 1)
        ResumeNext([&]() { SelectByItemData(kPlatformList, Variant(platformId)); });
    if (typeId >= 1)
        ResumeNext([&]() { SelectByItemData(kTypeList, Variant(typeId)); });
}

void frmEdit::LoadTitle()
{
    dao::RecordsetPtr rs;
    // ResumeNext reports a failure as true. Without a recordset there is nothing to show, so the
    // defaults of Form_Load remain.
    if (ResumeNext([&]() {
            rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where title.idcd = %1").arg(gCurrentTitleId),
                                          dao::dbOpenForwardOnly);
        }))
        return;
    // Reads the column anew on each call. It may fail, so it is called only inside the guarded
    // steps below.
    const auto field = [&](const char* name) { return rs->Fields(QString::fromLatin1(name)).Value(); };
    // A missing row fails every step: the boxes stay empty, the lists at their defaults.
    ResumeNext([&]() { txtTitle.SetText(field("nmcd").toString()); });
    // The order matters: the platform brings in vendors and types, and the type brings in the
    // specific items. A platform that is not found leaves the other three lists empty, and their
    // searches then select nothing.
    const std::pair<int16_t, const char*> choices[] = {
        {kPlatformList, "idplatform"}, {kVendorList, "idvendor"}, {kTypeList, "idtype"},
        {kSpecificList, "idspecific"},
    };
    for (const auto& choice : choices)
        ResumeNext([&]() { SelectByItemData(choice.first, field(choice.second)); });
    // A media type that no longer exists leaves the choice to the user
    // rather than to the first entry.
    ResumeNext([&]() {
        // Form_Load has already selected row 0, so an unmatched id has to undo that explicitly.
        if (!SelectByItemData(kMediatypeList, field("idmediatype")))
            Combo1(kMediatypeList).SetListIndex(-1);
    });
    // A number beyond the fixed list is shown as it is, so that a save
    // writes back what was stored.
    for (const auto& number : {std::pair{kDiscsList, "nrcds"}, std::pair{kRatingList, "rating"}})
        ResumeNext([&]() {
            const Variant value = field(number.second);
            // A null or empty field keeps the default, a number in the list is simply selected,
            // and only the rest is inserted. A disc count of 3 takes the second way, 15 the third.
            if (!SelectByItemData(number.first, value) && !value.isNull() && !value.isEmpty())
                SelectExtraNumber(number.first, CLng(value));
        });
    ResumeNext([&]() {
        const Variant label = field("label");
        // The marker stands for no value in the stored text, so the box stays empty instead of
        // showing it. The memo below follows the same rule.
        if (!label.isNull() && label.toString() != NoValueMarker)
            Text2.SetText(label.toString());
    });
    ResumeNext([&]() {
        const Variant created = field("created");
        // Skipped for a null date, which leaves the current day that Form_Load put there.
        if (!created.isNull())
            lblCreated.SetCaption(created.toString());
    });
    ResumeNext([&]() {
        const Variant modified = field("modified");
        if (!modified.isNull())
            lblModified.SetCaption(modified.toString());
    });
    ResumeNext([&]() {
        const Variant memo = field("memo");
        if (!memo.isNull() && memo.toString() != NoValueMarker)
            Memo.SetText(memo.toString());
    });
}

// ---- The list cascade ----

void frmEdit::Combo1_Click(int16_t index)
{
    // Fills the lists below the one that was clicked. Only platforms and types have such lists; a
    // click on another one, or a list with no selection, just repaints the frame.
    ChoiceList& list = Combo1(index);
    if (list.ListIndex() >= 0) {
        const int32_t id = list.ItemData(list.ListIndex());
        if (index == kPlatformList) {
            // Switched off first, so that a platform other than the two tested here leaves the
            // button disabled.
            cmdTracks.SetEnabled(false);
            if (id == AudioPlatformId) {
                cmdTracks.SetEnabled(true);
                cmdTracks.SetCaption(TracksCaption);
            } else if (id == ListingPlatformId) {
                cmdTracks.SetEnabled(true);
                cmdTracks.SetCaption(ListingCaption);
            }
            // The old vendors belong to the previous platform, and FillList only adds. No vendor
            // is selected afterwards; that is up to the user or LoadTitle.
            Combo1(kVendorList).Clear();
            Combo1(kVendorList).SetEnabled(true);
            FillList(kVendorList, QStringLiteral("select * from vendor where idplatform = %1 order by nmvendor").arg(id),
                     QStringLiteral("nmvendor"), QStringLiteral("idvendor"));
            Combo1(kTypeList).Clear();
            Combo1(kTypeList).SetEnabled(true);
            FillList(kTypeList, QStringLiteral("select * from type where idplatform = %1 order by nmtype").arg(id),
                     QStringLiteral("nmtype"), QStringLiteral("idtype"));
            // The refilled type list has no selection yet, so there is no type whose specific
            // items could be offered. The list opens again with the next click on a type.
            Combo1(kSpecificList).Clear();
            Combo1(kSpecificList).SetEnabled(false);
        } else if (index == kTypeList) {
            Combo1(kSpecificList).Clear();
            Combo1(kSpecificList).SetEnabled(true);
            FillList(kSpecificList,
                     QStringLiteral("select * from specific where idtype = %1 order by nmspecific").arg(id),
                     QStringLiteral("nmspecific"), QStringLiteral("idspecific"));
        }
    }
    Frame1.Refresh();
}

// ---- The picker buttons ----

void frmEdit::Picker_Click(int16_t listIndex, int16_t buttonIndex)
{
    m_bIgnoreKeyUp = true;
    using Routine = LookupResult (*)(LookupAction, int32_t, const QString&);
    // Nothing chosen to act on (or below) ends the command quietly; the
    // routines report their own errors, and anything else is reported here.
    RunHandler([&]() {
        ChoiceList& list = Combo1(listIndex);
        Routine maintain = nullptr;
        switch (listIndex) {
        case kPlatformList: maintain = MaintainPlatform; break;
        case kVendorList: maintain = MaintainVendor; break;
        case kTypeList: maintain = MaintainType; break;
        case kSpecificList: maintain = MaintainSpecific; break;
        default: maintain = MaintainMediatype; break;
        }
        if (buttonIndex == 0) {
            int32_t parentId = 0;
            const auto chosenParent = [&](int16_t parentList) {
                const ChoiceList& parent = Combo1(parentList);
                if (parent.ListIndex() < 0)
                    return false;
                parentId = parent.ItemData(parent.ListIndex());
                return true;
            };
            switch (listIndex) {
            case kPlatformList: parentId = 0; break;
            case kVendorList:
            case kTypeList:
                if (!chosenParent(kPlatformList))
                    return;
                break;
            case kSpecificList:
                if (!chosenParent(kTypeList))
                    return;
                break;
            default: parentId = DefaultDeviceTypeId; break;
            }
            const LookupResult result = maintain(LookupAdd, parentId, QString());
            if (result.isEmpty())
                return;
            list.AddItem(result.name);
            list.SetItemData(list.NewIndex(), result.id);
            list.SetListIndex(list.NewIndex());
            return;
        }
        const int selected = list.ListIndex();
        if (selected < 0)
            return;
        const int32_t id = list.ItemData(selected);
        const QString name = list.List(selected);
        if (buttonIndex == 1) {
            const LookupResult result = maintain(LookupRename, id, name);
            if (!result.isEmpty())
                list.SetList(selected, result.name);
        } else if (buttonIndex == 2) {
            const LookupResult result = maintain(LookupDelete, id, name);
            if (!result.isEmpty())
                list.RemoveItem(selected);
        }
    });
}

// ---- Buttons, keys and closing ----

void frmEdit::cmdTracks_Click()
{
    // Set before the window opens, because a modal Show returns only when the user is done there.
    m_bTracksOpened = true;
    Forms::Get<frmTracksListing>().Show(vbModal, this);
}

void frmEdit::cmdCancel_Click()
{
    Forms::Unload(*this);
}

void frmEdit::TextBox_KeyDown()
{
    m_bIgnoreKeyUp = false;
}

void frmEdit::TextBox_KeyUp(int keyCode, bool enterRunsOK)
{
    if (m_bIgnoreKeyUp)
        return;
    // Enter saves from the title and label boxes only, while Esc closes the form from all three,
    // the memo included.
    if (keyCode == vbKeyReturn && enterRunsOK)
        cmdOK_Click();
    else if (keyCode == vbKeyEscape)
        Forms::Unload(*this);
}

void frmEdit::Form_Unload(int& cancel)
{
    (void)cancel;
    // Takes the tracks window down with this form. A failure is passed over, so closing goes on.
    ResumeNext([]() { Forms::Unload<frmTracksListing>(); });
    // A window in the normal state is first moved off the screen by its own size, so it is out of
    // sight while the views are refreshed.
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
    // The views follow whatever happened here; a failure to refresh them
    // loses nothing and must not keep the window open.
    // (Never through a main window this call would load: at the program's
    // end the main window is still loaded while it unloads the others.)
    if (Forms::IsLoaded<frmMain>())
        ResumeNext([]() {
            // Both calls share one step: the title is selected after the refresh, and not at all
            // if the refresh fails.
            RefreshViews();
            SelectTitleItem(gCurrentTitleId);
        });
}
