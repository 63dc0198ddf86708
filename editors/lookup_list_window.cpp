/*
 * Runs the database maintenance window, where platforms, types, specific items, vendors and
 * mediatypes are added, renamed and deleted. The lists form a chain: choosing a platform refills
 * its types and vendors, and choosing a type refills its specific items, driven by the Click
 * handlers that selecting an entry sets off. Buttons and shortcut keys meet in one routine, which
 * calls the maintenance function of the list concerned and then mirrors its result in the control.
 * The ids last shown are remembered to avoid needless refills, and the global change flags decide
 * whether closing the window compacts the database.
 */
#include "editors/lookup_list_window.h"

#include "core/lookup_maintenance.h"
#include "core/main_window.h"
#include "core/progress_window.h"
#include "core/shared_state.h"
#include "core/views.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "resources/resource_index.h"

#include <algorithm>

namespace {

// The layout is written in pixels and multiplied by this at each Move, which takes twips.
constexpr int kPx = TwipsPerPixel;

const QString kRootKey = QStringLiteral("root");

// The selected entry's item value; -1 when nothing is selected.
int32_t selectedId(const ListControl& list)
{
    // ListIndex is -1 without a selection. Callers test for a negative id, so entries are expected
    // to carry ids of zero or more.
    const int index = list.ListIndex();
    return index >= 0 ? list.ItemData(index) : -1;
}

// The key of the main tree's node at gSelectedIndex and its parent's key;
// empty when there is no such node.
void selectedFolderKeys(QString& key, QString& parentKey)
{
    key.clear();
    parentKey.clear();
    if (!Forms::IsLoaded<frmMain>())
        return;
    const TreeNodes& nodes = Forms::Get<frmMain>().TV1.Nodes();
    // Node indexes start at 1, so 0 and anything above Count, such as an index kept from a larger
    // tree, leave both keys empty.
    if (gSelectedIndex < 1 || gSelectedIndex > nodes.Count())
        return;
    const Node& node = nodes(gSelectedIndex);
    key = node.Key();
    // A top-level node has no parent; its parent key stays empty.
    if (node.Parent())
        parentKey = node.Parent()->Key();
}

struct ButtonText {
    const char* name;
    const char* tip;
};

// Rows are matched to the picture boxes by control name in setUpButtons. A box whose name has no
// row here gets no tip, without any error.
const ButtonText kButtonTips[] = {
    {"picPlatformAdd", "Add a new platform"},
    {"picPlatformMod", "Change the name of the selected platform"},
    {"picPlatformDel", "Delete the selected platform"},
    {"picTypeAdd", "Add a new type to the selected platform"},
    {"picTypeMod", "Change the name of the selected type"},
    {"picTypeDel", "Delete the selected type"},
    {"picSpecificAdd", "Add a new specific item to the selected type"},
    {"picSpecificMod", "Change the name of the selected specific item"},
    {"picSpecificDel", "Delete the selected specific item"},
    {"picVendorAdd", "Add a vendor / artist for the selected platform"},
    {"picVendorMod", "Change the name of the selected vendor / artist"},
    {"picVendorDel", "Delete the selected vendor / artist"},
    {"picMediatypeAdd", "Add a new mediatype"},
    {"picMediatypeMod", "Change the name of the selected mediatype"},
    {"picMediatypeDel", "Delete the selected mediatype"},
};

// Adding a type or vendor needs a platform, a specific item a type.
void refuseAddWithoutParent(int which)
{
    // The index is chosen by runButton: 0 for a type, 1 for a vendor, 2 for a specific item. The
    // order of the rows must stay in step with it.
    static const char* const texts[][2] = {
        {"Please select a platform before you add a new type.", "Add type"},
        {"Please select a platform before you add a new vendor / artist.", "Add vendor"},
        {"Please select a type before you add a new specific item.", "Add specific item"},
    };
    MsgBox(QString::fromLatin1(texts[which][0]), vbExclamation, QString::fromLatin1(texts[which][1]));
}

} // namespace

// Sets the texts and connects the events; no database access happens until Form_Load.
frmDatabase::frmDatabase()
{
    SetCaption(QStringLiteral("Database maintenance"));

    lblPlatform.SetCaption(QStringLiteral("Platform"));
    lblPlatform.SetToolTipText(QStringLiteral("Name for a main category"));
    cmbPlatform.SetToolTipText(QStringLiteral(
        "This list contains all platforms that are available (e.g., music, dvd, playstation, etc.)"));
    chkVisiblePlatform.SetCaption(QStringLiteral("Visible"));
    chkVisiblePlatform.SetToolTipText(QStringLiteral("Make a platform invisible / visible"));
    lblType.SetCaption(QStringLiteral("Type"));
    lblType.SetToolTipText(QStringLiteral("A sub-category for the selected platform"));
    lstType.SetToolTipText(QStringLiteral("This list contains all types that belong to the selected platform (e.g., "
                                          "normal audio cd's or mp3-converted)"));
    lblSpecific.SetCaption(QStringLiteral("Specific item"));
    lblSpecific.SetToolTipText(QStringLiteral(
        "Provides more detailed information about the available sub-items that go with the selected type"));
    lstSpecific.SetToolTipText(QStringLiteral(
        "This list contains all specific items that belong to the selected type (e.g., jazz, blues, etc.)"));
    lblVendor.SetCaption(QStringLiteral("Vendor"));
    lblVendor.SetToolTipText(QStringLiteral("Artist, vendor or publisher that belongs to the selected platform"));
    lstVendor.SetToolTipText(QStringLiteral("This list contains all artists / vendors that belong to the selected "
                                            "platform (e.g., Orla Penwick)"));
    lblMediatype.SetCaption(QStringLiteral("Mediatype"));
    lblMediatype.SetToolTipText(QStringLiteral("Types of storage that are used in your cd-collection"));
    cmbMediatype.SetToolTipText(
        QStringLiteral("This list contains all mediatypes that are used for storage (e.g., dvd, cd, etc.)"));
    lblHint.SetCaption(QStringLiteral("Shortcuts: press Ctrl-Insert to insert a new item, F2 to rename it and "
                                      "Ctrl-Delete to delete it..."));
    lblHint.SetWordWrap(true);
    cmdDone.SetCaption(QStringLiteral("&Done"));
    cmdDone.SetToolTipText(QStringLiteral("Click when finished"));
    cmdDone.SetCancel(true);

    // Both selection handlers open recordsets, which can raise errors, so they run inside
    // RunHandler. The check box below is connected directly because its handler traps runtime
    // errors itself.
    cmbPlatform.Click = [this] { RunHandler([this] { cmbPlatform_Click(); }); };
    lstType.Click = [this] { RunHandler([this] { lstType_Click(); }); };
    chkVisiblePlatform.Click = [this] { chkVisiblePlatform_Click(); };
    lstType.KeyUp = [this](int& keyCode, int shift) { listKeyUp(List::Type, keyCode, shift); };
    lstSpecific.KeyUp = [this](int& keyCode, int shift) { listKeyUp(List::Specific, keyCode, shift); };
    lstVendor.KeyUp = [this](int& keyCode, int shift) { listKeyUp(List::Vendor, keyCode, shift); };
    cmbMediatype.KeyUp = [this](int& keyCode, int shift) { listKeyUp(List::Mediatype, keyCode, shift); };
    cmdDone.Click = [this] { Forms::Unload(*this); };

    setUpButtons();
    layOut();
}

// Connects each of the fifteen picture buttons to one pair of list and command, so a click needs
// no handler of its own.
void frmDatabase::setUpButtons()
{
    struct Binding {
        PictureBox& box;
        List list;
        Command command;
    };
    const Binding bindings[] = {
        {picPlatformAdd, List::Platform, Command::Add},    {picPlatformMod, List::Platform, Command::Rename},
        {picPlatformDel, List::Platform, Command::Delete}, {picTypeAdd, List::Type, Command::Add},
        {picTypeMod, List::Type, Command::Rename},         {picTypeDel, List::Type, Command::Delete},
        {picSpecificAdd, List::Specific, Command::Add},    {picSpecificMod, List::Specific, Command::Rename},
        {picSpecificDel, List::Specific, Command::Delete}, {picVendorAdd, List::Vendor, Command::Add},
        {picVendorMod, List::Vendor, Command::Rename},     {picVendorDel, List::Vendor, Command::Delete},
        {picMediatypeAdd, List::Mediatype, Command::Add},  {picMediatypeMod, List::Mediatype, Command::Rename},
        {picMediatypeDel, List::Mediatype, Command::Delete},
    };
    for (const Binding& b : bindings) {
        // The bindings table is gone once this function returns, so the handler captures copies of
        // the two values instead of a reference to the row.
        const List list = b.list;
        const Command command = b.command;
        b.box.Click = [this, list, command] { runButton(list, command); };
        for (const ButtonText& t : kButtonTips)
            if (b.box.Name() == QLatin1String(t.name))
                b.box.SetToolTipText(QString::fromLatin1(t.tip));
        // The pictures are found by control name in the same way as the tips; a box without an
        // entry keeps the picture it has.
        for (const res::NamedPicture& p : res::kLookupButtons)
            if (b.box.Name() == QLatin1String(p.name))
                b.box.SetPicture(StdPicture(QImage(QString::fromLatin1(p.path))));
        b.box.SetBorderStyle(0);
    }
}

// Places the controls in two columns, starting at 12 and 290 pixels, each with lists 200 pixels
// wide.
void frmDatabase::layOut()
{
    Move(Left(), Top(), 532 * kPx, 390 * kPx);
    const int listW = 200;
    const int leftX = 12;
    const int rightX = 290;
    // Places three 18-pixel buttons at steps of 20, in a row or in a column. The platform row
    // starts at 12 + 200 + 4 = 216, so its buttons lie at 216, 236 and 256 and end at 274, short
    // of the right column at 290.
    auto buttons = [](PictureBox& add, PictureBox& mod, PictureBox& del, int x, int y, bool across) {
        PictureBox* boxes[] = {&add, &mod, &del};
        for (int i = 0; i < 3; ++i) {
            const int bx = across ? x + i * 20 : x;
            const int by = across ? y : y + i * 20;
            boxes[i]->Move(bx * kPx, by * kPx, 18 * kPx, 18 * kPx);
        }
    };

    lblPlatform.Move(leftX * kPx, 12 * kPx, listW * kPx, 16 * kPx);
    cmbPlatform.Move(leftX * kPx, 30 * kPx, listW * kPx, 22 * kPx);
    buttons(picPlatformAdd, picPlatformMod, picPlatformDel, leftX + listW + 4, 32, true);
    chkVisiblePlatform.Move(rightX * kPx, 31 * kPx, 120 * kPx, 20 * kPx);

    lblType.Move(leftX * kPx, 66 * kPx, listW * kPx, 16 * kPx);
    lstType.Move(leftX * kPx, 84 * kPx, listW * kPx, 112 * kPx);
    buttons(picTypeAdd, picTypeMod, picTypeDel, leftX + listW + 4, 84, false);
    lblSpecific.Move(rightX * kPx, 66 * kPx, listW * kPx, 16 * kPx);
    lstSpecific.Move(rightX * kPx, 84 * kPx, listW * kPx, 112 * kPx);
    buttons(picSpecificAdd, picSpecificMod, picSpecificDel, rightX + listW + 4, 84, false);

    lblVendor.Move(leftX * kPx, 206 * kPx, listW * kPx, 16 * kPx);
    lstVendor.Move(leftX * kPx, 224 * kPx, listW * kPx, 112 * kPx);
    buttons(picVendorAdd, picVendorMod, picVendorDel, leftX + listW + 4, 224, false);
    lblMediatype.Move(rightX * kPx, 206 * kPx, listW * kPx, 16 * kPx);
    cmbMediatype.Move(rightX * kPx, 224 * kPx, listW * kPx, 22 * kPx);
    buttons(picMediatypeAdd, picMediatypeMod, picMediatypeDel, rightX, 250, true);

    lblHint.Move(leftX * kPx, 346 * kPx, 400 * kPx, 32 * kPx);
    cmdDone.Move(430 * kPx, 350 * kPx, 88 * kPx, 26 * kPx);
}

ListControl& frmDatabase::control(List list)
{
    switch (list) {
    case List::Platform: return cmbPlatform;
    case List::Type: return lstType;
    case List::Specific: return lstSpecific;
    case List::Vendor: return lstVendor;
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case List::Mediatype: break;
    }
    return cmbMediatype;
}

// Selects the first entry carrying this id. When there is none, the selection stays as it was and
// the result is false.
bool frmDatabase::selectById(ListControl& list, int32_t id)
{
    for (int i = 0; i < list.ListCount(); ++i)
        if (list.ItemData(i) == id) {
            list.SetListIndex(i);
            return true;
        }
    return false;
}

namespace {

// Adds every row of a statement to a list, name and id; false when it has none.
bool addRows(ListControl& list, const QString& sql, const QString& nameField, const QString& idField)
{
    // The statement is run as given; an error it raises is not caught here but passes through the
    // fill routine to the caller's RunHandler.
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenDynaset);
    if (rs->Eof()) {
        rs->Close();
        return false;
    }
    while (!rs->Eof()) {
        list.AddItem(rs->Fields(nameField).Value().toString());
        // The id goes to NewIndex, the place the entry really got, which in a sorted list need not
        // be the last one. Later lookups go by this id, not by the position.
        list.SetItemData(list.NewIndex(), rs->Fields(idField).Value().toLong());
        rs->MoveNext();
    }
    rs->Close();
    return true;
}

} // namespace

// Empties the dependent lists as well, since with no platforms in the table nothing is selected
// and nothing would refill or clear them.
void frmDatabase::fillPlatformList()
{
    cmbPlatform.Clear();
    lstVendor.Clear();
    lstType.Clear();
    lstSpecific.Clear();
    if (addRows(cmbPlatform, QStringLiteral("Select * from platform order by nmplatform"),
                QStringLiteral("nmplatform"), QStringLiteral("idplatform")))
        cmbPlatform.SetListIndex(0);
}

// The specific items belong to the types being replaced, so they are cleared too. They return
// through lstType_Click when the first type is selected, and stay empty for a platform without
// types.
void frmDatabase::fillTypeList()
{
    lstType.Clear();
    lstSpecific.Clear();
    if (addRows(lstType,
                QStringLiteral("Select * from type where idplatform = ") + QString::number(selectedId(cmbPlatform))
                    + QStringLiteral(" order by nmtype"),
                QStringLiteral("nmtype"), QStringLiteral("idtype")))
        lstType.SetListIndex(0);
}

// Called from lstType_Click only, after that handler has made sure that a type is selected.
void frmDatabase::fillSpecificList()
{
    lstSpecific.Clear();
    if (addRows(lstSpecific,
                QStringLiteral("Select * from specific where idtype = ") + QString::number(selectedId(lstType))
                    + QStringLiteral(" order by nmspecific"),
                QStringLiteral("nmspecific"), QStringLiteral("idspecific")))
        lstSpecific.SetListIndex(0);
}

void frmDatabase::fillVendorList()
{
    lstVendor.Clear();
    if (addRows(lstVendor,
                QStringLiteral("Select * from vendor where idplatform = ") + QString::number(selectedId(cmbPlatform))
                    + QStringLiteral(" order by nmvendor"),
                QStringLiteral("nmvendor"), QStringLiteral("idvendor")))
        lstVendor.SetListIndex(0);
}

// Selects nothing, unlike the other fills; Form_Load selects the first mediatype in a step of its
// own.
void frmDatabase::fillMediatypeList()
{
    cmbMediatype.Clear();
    addRows(cmbMediatype, QStringLiteral("Select * from mediatype order by nmmediatype"),
            QStringLiteral("nmmediatype"), QStringLiteral("idmediatype"));
}

// Fills the lists and then moves the selection to the folder chosen in the main window's tree. The
// steps run in separate RunHandler calls, so an error in one is reported and the following ones
// still run.
void frmDatabase::Form_Load()
{
    // Keeps chkVisiblePlatform_Click from writing to the database while the window is still being
    // filled.
    m_bLoaded = false;
    RunHandler([this] {
        cmbPlatform.Clear();
        lstType.Clear();
        lstSpecific.Clear();
        lstVendor.Clear();
        cmbMediatype.Clear();
    });
    // Must come before the platforms are filled: an id remembered from before that equals the
    // first platform's would make cmbPlatform_Click return at once and leave the cleared lists
    // empty.
    m_lPlatform = -1;
    m_lType = -1;
    RunHandler([this] { fillPlatformList(); });
    RunHandler([this] { fillMediatypeList(); });

    RunHandler([this] {
        QString key;
        QString parentKey;
        selectedFolderKeys(key, parentKey);
        // No folder, the search folder and the first node name no platform, so the first platform
        // is taken.
        if (key.isEmpty() || key == QLatin1String("search") || gSelectedIndex == 1) {
            if (cmbPlatform.ListCount() > 0)
                cmbPlatform.SetListIndex(0);
        } else if (parentKey == kRootKey) {
            // The id follows the three letters of "key": "key12" gives 12. The type list is filled
            // by the platform's Click handler, so the platform has to be selected before the type
            // list is looked at.
            selectById(cmbPlatform, key.mid(3).toInt());
            if (lstType.ListCount() > 0)
                lstType.SetListIndex(0);
        } else {
            selectById(cmbPlatform, parentKey.mid(3).toInt());
            // A type's key is its parent's key followed by "key" and the type id. For "key3key12"
            // the parent is "key3", so reading starts at 4 + 3 = 7 and gives 12. The platform
            // comes first, because its types must be listed before one can be found.
            selectById(lstType, key.mid(parentKey.size() + 3).toInt());
        }
    });
    RunHandler([this] {
        if (cmbMediatype.ListCount() > 0)
            cmbMediatype.SetListIndex(0);
    });
}

void frmDatabase::Form_Unload(int& cancel)
{
    (void)cancel;
    // Moves a window of normal size up and left by its own size, out of view at the origin, before
    // the compaction below, which can take a while.
    if (WindowState() == vbNormal)
        Move(-Width(), -Height());
    // Compacting is skipped when neither flag is set. The title list's filter and sort are read
    // beforehand and handed over; both are empty when gTitles is null.
    if (gTreeChanged || gListChanged) {
        const QString filter = gTitles ? gTitles->Filter() : QString();
        const QString sort = gTitles ? gTitles->Sort() : QString();
        frmPerformAction::PerformAction(ActionCompactDatabase, this, true, filter, sort, 0);
    }
}

// Refills what depends on the platform and shows its visible flag. Nothing happens without a
// selection or when the platform is already the one shown.
void frmDatabase::cmbPlatform_Click()
{
    const int32_t id = selectedId(cmbPlatform);
    if (id < 0 || id == m_lPlatform)
        return;
    // Taken first: a list that cannot be read is reported once, not again
    // at every click on the same platform.
    m_lPlatform = id;
    // fillTypeList empties the specific items, and they return only if lstType_Click sees a new
    // id. A remembered type equal to the first one listed would leave them empty.
    m_lType = -1;
    fillVendorList();
    fillTypeList();

    dao::RecordsetPtr rs =
        gDatabase->OpenRecordset(QStringLiteral("select * from platform where idplatform = ") + QString::number(id));
    // A platform whose row is no longer found shows as not visible; the Eof test comes first
    // because without a row there is no field to read.
    const bool visible = !rs->Eof() && rs->Fields(QStringLiteral("visible")).Value().toBool();
    rs->Close();
    // Setting the box from code can raise its Click event just as the user does. With the flag
    // down, chkVisiblePlatform_Click ignores it and the value just read is not written back as a
    // change.
    m_bLoaded = false;
    chkVisiblePlatform.SetValue(visible ? vbChecked : vbUnchecked);
    m_bLoaded = true;
}

void frmDatabase::lstType_Click()
{
    const int32_t id = selectedId(lstType);
    if (id < 0 || id == m_lType)
        return;
    // Remembered before the fill, as for the platform, so a failing query is not repeated at each
    // click on the same type.
    m_lType = id;
    fillSpecificList();
}

// Stores the user's choice in the platform's row. The two flags are set only after the update went
// through, so a failed one causes neither a rebuild of the tree nor a compaction.
void frmDatabase::chkVisiblePlatform_Click()
{
    if (!m_bLoaded)
        return;
    try {
        dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from platform where idplatform = ")
                                                        + QString::number(selectedId(cmbPlatform)));
        rs->Edit();
        rs->Fields(QStringLiteral("visible")) = Variant(chkVisiblePlatform.Value() == vbChecked);
        rs->Update();
        rs->Close();
        gListChanged = true;
        gTreeChanged = true;
    } catch (const RtError& e) {
        MsgBox(QString::number(e.number()) + QStringLiteral(": ") + e.description(), vbOKOnly,
               QStringLiteral("Error setting platform visibility"));
    }
}

// The shift state is compared as a whole, so Ctrl+Shift+Insert or Shift+F2 does nothing.
void frmDatabase::listKeyUp(List list, int keyCode, int shift)
{
    if (shift == vbCtrlMask && keyCode == vbKeyInsert)
        runButton(list, Command::Add);
    else if (shift == vbCtrlMask && keyCode == vbKeyDelete)
        runButton(list, Command::Delete);
    else if (shift == 0 && keyCode == vbKeyF2)
        runButton(list, Command::Rename);
}

// Carries out a command on a list. The maintenance function does its work first; the control is
// changed only when it returns a result that is not empty, so a command without a result leaves
// the entries as they were.
void frmDatabase::runButton(List list, Command command)
{
    using Routine = LookupResult (*)(LookupAction, int32_t, const QString&);
    // Preset to the mediatype function, so the pointer is valid on every path through the switch.
    Routine routine = &MaintainMediatype;
    switch (list) {
    case List::Platform: routine = &MaintainPlatform; break;
    case List::Type: routine = &MaintainType; break;
    case List::Specific: routine = &MaintainSpecific; break;
    case List::Vendor: routine = &MaintainVendor; break;
    case List::Mediatype: break;
    }

    RunHandler([&] {
        ListControl& entries = control(list);
        // Taken before the maintenance function runs, so the entry changed or removed below is the
        // one whose id was passed to it.
        const int index = entries.ListIndex();
        LookupResult result;
        switch (command) {
        case Command::Add: {
            // The id the new entry will belong to. selectedId gives -1 when no platform or type is
            // selected, which the test below turns into a message; platforms pass 0 and never fail
            // that test.
            int32_t parent = 0;
            switch (list) {
            case List::Platform: parent = 0; break;
            case List::Mediatype: parent = DefaultDeviceTypeId; break;
            case List::Type:
            case List::Vendor: parent = selectedId(cmbPlatform); break;
            case List::Specific: parent = selectedId(lstType); break;
            }
            if (parent < 0) {
                // An entry without its platform or type would belong nowhere.
                refuseAddWithoutParent(list == List::Type ? 0 : list == List::Vendor ? 1 : 2);
                // Leaves only the handler passed to RunHandler, with nothing added and no flag
                // set.
                return;
            }
            result = routine(LookupAdd, parent, QString());
            if (!result.isEmpty()) {
                entries.AddItem(result.name);
                entries.SetItemData(entries.NewIndex(), result.id);
                // Selecting the new entry also runs the Click handler of a platform or type, so
                // the dependent lists switch to those of the new entry.
                entries.SetListIndex(entries.NewIndex());
            }
            break;
        }
        case Command::Rename:
            // Without a selection the function is still called, with id 0 and an empty name, and
            // the list is left alone whatever it returns.
            result = routine(LookupRename, index >= 0 ? entries.ItemData(index) : 0,
                             index >= 0 ? entries.List(index) : QString());
            if (!result.isEmpty() && index >= 0)
                entries.SetList(index, result.name);
            break;
        case Command::Delete:
            result = routine(LookupDelete, index >= 0 ? entries.ItemData(index) : 0,
                             index >= 0 ? entries.List(index) : QString());
            if (!result.isEmpty() && index >= 0) {
                entries.RemoveItem(index);
                // Only these two lists have others depending on them, so only here must a new
                // selection follow the removal.
                if (list == List::Platform || list == List::Type) {
                    if (entries.ListCount() > 0) {
                        // The next entry moves up into the gap and is selected. After removing the
                        // last of five, index 4, four remain and min(4, 3) selects index 3. Its id
                        // differs from the remembered one, so the Click handler refills the
                        // dependent lists.
                        entries.SetListIndex(std::min(index, entries.ListCount() - 1));
                    } else if (list == List::Type) {
                        // No type is left whose specific kinds could be shown.
                        lstSpecific.Clear();
                        // Forgets the deleted type, so that the next type selected counts as new
                        // and its specific items are loaded.
                        m_lType = -1;
                    } else {
                        // With no platform left there is no selection to set off a refill, so
                        // everything below it is cleared by hand and both remembered ids are
                        // reset.
                        lstType.Clear();
                        lstVendor.Clear();
                        lstSpecific.Clear();
                        m_lPlatform = -1;
                        m_lType = -1;
                    }
                }
            }
            break;
        }
        // The title list has a mediatype column, so it is marked for reloading after any mediatype
        // change that gave a result.
        if (list == List::Mediatype && !result.isEmpty())
            gListChanged = true;
    });
}
