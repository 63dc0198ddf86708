/*
 * Adds, renames and deletes rows of the lookup tables through one shared routine, driven by a
 * description of the table at hand. The public Maintain functions near the end pick a description
 * and pass it to Maintain, which branches to WriteName or DeleteEntry and shows their errors in a
 * message box. Both need the catalogue open in gDatabase, and after a change raise gTreeChanged
 * and gListChanged as the description asks. The outcome travels back as text: "id~name" after a
 * write, "0~" after a delete, empty when nothing was done. LookupResultId and LookupResultName
 * take that text apart.
 */
#include "core/lookup_maintenance.h"

#include "core/shared_state.h"
#include "platform/dao/dao.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/variant.h"

#include <QList>
#include <QStringBuilder>
#include <QStringList>

namespace {

constexpr int NameTooLongError = 1500;
constexpr int InvalidDeleteIdError = 1501;

// One lookup table as its routine sees it. Every text of a routine differs
// from the others' only by the kind word.
struct LookupTable {
    QString kind;          // "platform", "specific item", ...
    QString table;
    QString idColumn;      // also the title column that refers to the entry
    QString nameColumn;
    QString parentColumn;  // empty for platforms: they have no parent
    // A pointer, because the descriptions are built once and kept: the limit is read through it at
    // each write, so a field size loaded later still counts.
    const uint8_t* limit;
    // These four say which views a write or a delete makes stale. The table functions below fill
    // them by position, so their order here matters.
    bool treeOnWrite;
    bool listOnWrite;
    bool treeOnDelete;
    bool listOnDelete;
    bool isPlatform;
};

const QString Quote = QStringLiteral("\"");

// The open catalogue; without one the routine reports the runtime's error.
dao::Database& Catalogue()
{
    if (!gDatabase)
        Raise(91);
    return *gDatabase;
}

QString EntryStatement(const LookupTable& t, int32_t id)
{
    // built in one piece: an import adds thousands of entries one by one
    return QStringLiteral("select * from ") % t.table % QStringLiteral(" where ") % t.idColumn % QStringLiteral(" = ")
        % QString::number(id);
}

QString DeleteStatement(const LookupTable& t, int32_t id)
{
    return QStringLiteral("delete from ") + t.table + QStringLiteral(" where ") + t.idColumn
        + QStringLiteral(" = ") + QString::number(id);
}

QString LengthNote(int limit)
{
    return vbCrLf + QStringLiteral("(Max. length = ") + QString::number(limit) + QStringLiteral(")");
}

// Raises flags but never lowers them, so a change still waiting from an earlier call is not lost
// when this one asks for nothing.
void SetFlags(bool tree, bool list)
{
    if (tree)
        gTreeChanged = true;
    if (list)
        gListChanged = true;
}

// Add (with the parent id) or rename (with the entry's own id).
QString WriteName(const LookupTable& t, LookupAction action, int32_t id, const QString& name)
{
    const int limit = *t.limit;
    QString newName;
    // A name supplied with an add skips the prompt but still passes the trimming and the length
    // check below.
    if (action == LookupAdd && !name.isEmpty()) {
        newName = name;
    } else if (action == LookupAdd) {
        newName = InputBox(QStringLiteral("Please enter a name for this new ") + t.kind + QStringLiteral(":")
                               + LengthNote(limit),
                           QStringLiteral("Add ") + t.kind, QStringLiteral("New ") + t.kind);
    } else {
        newName = InputBox(QStringLiteral("Please enter a new name for this ") + t.kind + QStringLiteral(":")
                               + LengthNote(limit),
                           QStringLiteral("Rename ") + t.kind, name);
    }
    // Trimming comes before the length check, so outer spaces do not count: with a limit of 50, a
    // 50-letter name typed with a space at each end is accepted. A name of spaces only becomes
    // empty and ends as a cancel does.
    newName = Trim(newName);

    if (newName.size() > limit)
        Raise(NameTooLongError, AppEXEName(),
              QStringLiteral("Name is too long! Maximum length is ") + QString::number(limit) + QStringLiteral("."));

    // A given name is never "unchanged": only a rename compares with the old one.
    const QString oldName = action == LookupAdd ? QString() : name;
    // The comparison is case-sensitive, so renaming "audio" to "Audio" is written.
    if (newName.isEmpty() || newName == oldName)
        return {};

    // For a rename this selects the entry itself. For an add, id is the parent's, so whatever row
    // it happens to match is irrelevant: the recordset only serves to take the new row.
    dao::RecordsetPtr rs = Catalogue().OpenRecordset(EntryStatement(t, id), dao::dbOpenDynaset);
    if (action == LookupAdd) {
        rs->AddNew();
        // The parent id is stored as given, with no check here that such a parent exists. For a
        // platform the id is ignored.
        if (!t.parentColumn.isEmpty())
            rs->Fields(t.parentColumn) = Variant(id);
    } else {
        rs->Edit();
    }
    rs->Fields(t.nameColumn) = Variant(newName);
    // The id is read before Update: the engine has already numbered the new row, and after Update
    // the recordset does not stay on it. Entry 12 named Jazz gives "12~Jazz".
    const QString result = QString::number(CLng(rs->Fields(t.idColumn).Value())) % QLatin1Char('~') % newName;
    rs->Update();
    rs->Close();

    // Reached only once the row is stored, so a failed write leaves the flags alone.
    SetFlags(t.treeOnWrite, t.listOnWrite);
    return result;
}

// The table's id column has the same name in title, so type 7 is looked up with "where idtype =
// 7". The ids are copied out and the recordset closed before any deletion starts.
QList<int32_t> TitlesUsing(const LookupTable& t, int32_t id)
{
    QList<int32_t> titles;
    dao::RecordsetPtr rs = Catalogue().OpenRecordset(
        QStringLiteral("select idcd from title where ") + t.idColumn + QStringLiteral(" = ") + QString::number(id),
        dao::dbOpenDynaset, dao::dbReadOnly);
    while (!rs->Eof()) {
        titles.append(CLng(rs->Fields(QStringLiteral("idcd")).Value()));
        rs->MoveNext();
    }
    rs->Close();
    return titles;
}

// Runs the statements as one change: a failure leaves every row as it was.
void RunInOneTransaction(const QStringList& statements)
{
    dao::Database& db = Catalogue();
    dao::Transaction change(db);
    for (const QString& statement : statements)
        db.Execute(statement);
    change.Commit();
}

// Each title goes as the title list's delete command deletes one: its track rows, then the title.
QStringList TitleDeleteStatements(const QList<int32_t>& titles)
{
    // Two statements a title, in order: titles 4 and 9 give four.
    QStringList statements;
    for (int32_t idcd : titles) {
        statements << QStringLiteral("delete from tracks where idcd = ") + QString::number(idcd)
                   << QStringLiteral("DELETE from title where idcd = ") + QString::number(idcd);
    }
    return statements;
}

QString DeleteEntry(const LookupTable& t, int32_t id, const QString& name)
{
    if (t.isPlatform) {
        // Zero and negative ids end here too, so for a platform they never reach the error raised
        // below for other tables.
        if (id <= BuiltInPlatformCount) {
            MsgBox(QStringLiteral("These folders cannot be deleted since they are a part of the program.") + vbCrLf
                       + QStringLiteral("You can however 'hide' this platform."),
                   vbInformation, QStringLiteral("Unable to delete platform"));
            return {};
        }
    } else if (id <= 0) {
        // Stops before any query: an id of 0 would otherwise select, and then delete, titles
        // holding 0 in this column.
        Raise(InvalidDeleteIdError, AppEXEName(),
              QStringLiteral("An error occured when trying to delete ") + t.kind + QStringLiteral(" ")
                  + QString::number(id) + QStringLiteral("."));
    }

    if (MsgBox(QStringLiteral("Are you sure you want to delete the ") + t.kind + QStringLiteral(" ") + Quote + name
                   + Quote + QStringLiteral("?"),
               vbYesNoCancel | vbQuestion, QStringLiteral("Confirm Delete"))
        != vbYes)
        return {};

    // This list supplies both the count in the question and the rows deleted, so the user agrees
    // to exactly these titles.
    const QList<int32_t> titles = TitlesUsing(t, id);
    if (!titles.isEmpty()) {
        const QString count = QString::number(titles.size());
        const QString question = QStringLiteral("Found ") + count + QStringLiteral(" CD-title(s) with ") + t.kind
            + QStringLiteral(" ") + Quote + name + Quote + QStringLiteral(".") + vbCrLf
            + QStringLiteral("Deleting this ") + t.kind + QStringLiteral(" means that ") + count
            + QStringLiteral(" CD-title(s) will be deleted too!") + vbCrLf
            + QStringLiteral("Do you want to delete the ") + count + QStringLiteral(" CD-title(s) as well?");
        if (MsgBox(question, vbYesNoCancel | vbExclamation, QStringLiteral("Found related CD-tile(s) in Corvale's Database!"))
            != vbYes) {
            MsgBox(QStringLiteral("You didn't want the cd-title(s) deleted. As a consequence the ") + t.kind
                       + QStringLiteral(" will not be deleted."),
                   vbInformation, QStringLiteral("Unable to delete ") + t.kind);
            return {};
        }
    }

    // Titles go first and the entry last, all in one transaction: type 7 used by titles 4 and 9
    // makes five statements. Entries below the deleted one, such as the types of a platform, are
    // not touched.
    RunInOneTransaction(TitleDeleteStatements(titles) << DeleteStatement(t, id));
    SetFlags(t.treeOnDelete, t.listOnDelete);
    // Not empty, so a caller can tell a deletion from a cancel; the id part reads as 0 and the
    // name part as empty.
    return QStringLiteral("0~");
}

QString Maintain(const LookupTable& t, LookupAction action, int32_t id, const QString& name)
{
    try {
        switch (action) {
        case LookupAdd:
        case LookupRename:
            return WriteName(t, action, id, name);
        case LookupDelete:
            return DeleteEntry(t, id, name);
        default:
            return {};
        }
    } catch (const RtError& e) {
        MsgBox(e.description(), vbCritical, AppTitle());
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), vbCritical, AppTitle());
    }
    // Errors and unknown actions end in the same empty result as a cancel, so the caller cannot
    // tell them apart.
    return {};
}

const LookupTable& PlatformTable()
{
    // Writing a platform marks only the tree as stale, while deleting one marks the list as well,
    // since its titles may go with it.
    static const LookupTable t{QStringLiteral("platform"), QStringLiteral("platform"), QStringLiteral("idplatform"),
                               QStringLiteral("nmplatform"), QString(), &gMaxLenPlatform,
                               true, false, true, true, true};
    return t;
}

const LookupTable& TypeTable()
{
    static const LookupTable t{QStringLiteral("type"), QStringLiteral("type"), QStringLiteral("idtype"),
                               QStringLiteral("nmtype"), QStringLiteral("idplatform"), &gMaxLenType,
                               true, true, true, true, false};
    return t;
}

const LookupTable& SpecificTable()
{
    // Specific items hang below a type, not a platform, and their changes mark only the list.
    static const LookupTable t{QStringLiteral("specific item"), QStringLiteral("specific"), QStringLiteral("idspecific"),
                               QStringLiteral("nmspecific"), QStringLiteral("idtype"), &gMaxLenSpecific,
                               false, true, false, true, false};
    return t;
}

const LookupTable& VendorTable()
{
    static const LookupTable t{QStringLiteral("vendor"), QStringLiteral("vendor"), QStringLiteral("idvendor"),
                               QStringLiteral("nmvendor"), QStringLiteral("idplatform"), &gMaxLenVendor,
                               false, true, false, true, false};
    return t;
}

const LookupTable& MediatypeTable()
{
    static const LookupTable t{QStringLiteral("mediatype"), QStringLiteral("mediatype"), QStringLiteral("idmediatype"),
                               QStringLiteral("nmmediatype"), QStringLiteral("iddevicetype"), &gMaxLenMediatype,
                               false, false, false, false, false};
    return t;
}

} // namespace

QString MaintainPlatform(LookupAction bAction, int32_t lId, const QString& sName)
{
    return Maintain(PlatformTable(), bAction, lId, sName);
}

QString MaintainType(LookupAction bAction, int32_t lId, const QString& sName)
{
    return Maintain(TypeTable(), bAction, lId, sName);
}

QString MaintainSpecific(LookupAction bAction, int32_t lId, const QString& sName)
{
    return Maintain(SpecificTable(), bAction, lId, sName);
}

QString MaintainVendor(LookupAction bAction, int32_t lId, const QString& sName)
{
    return Maintain(VendorTable(), bAction, lId, sName);
}

QString MaintainMediatype(LookupAction bAction, int32_t lId, const QString& sName)
{
    return Maintain(MediatypeTable(), bAction, lId, sName);
}

int32_t LookupResultId(const QString& sResult)
{
    try {
        // InStr counts from 1 and gives 0 when nothing is found. In "12~Jazz" the separator is at
        // 3, so the two characters before it form the id. An empty result brings up an error box
        // here, so test for it first.
        const int separator = InStr(sResult, QStringLiteral("~"));
        if (separator == 0)
            Raise(rterr::InvalidProcedureCall);
        return CLng(Variant(Left(sResult, separator - 1)));
    } catch (const RtError& e) {
        MsgBox(e.description(), vbCritical, AppTitle());
    }
    return 0;
}

QString LookupResultName(const QString& sResult)
{
    // Splits at the first separator, which is the one after the id, so a name may itself contain
    // the character: "12~A~B" gives "A~B". Without a separator the name is empty and no error is
    // shown.
    const int separator = InStr(sResult, QStringLiteral("~"));
    return separator == 0 ? QString() : Mid(sResult, separator + 1);
}
