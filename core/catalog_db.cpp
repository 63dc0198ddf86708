#include "core/catalog_db.h"

#include "core/catalog_indexes.h"
#include "core/catalog_recovery.h"
#include "core/shared_state.h"
#include "core/startup_status.h"
#include "platform/dao/dao.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/paths.h"
#include "platform/sys/settings.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Runs the steps of a column change in one transaction: a failure part-way
// would otherwise leave title without the column, which no start can read.
void runAsOne(const QStringList& steps)
{
    dao::Transaction change(*gDatabase);
    for (const QString& step : steps)
        gDatabase->Execute(step);
    change.Commit();
}

// With this mask a read-only, hidden or system file is meant to count as present;
// InstallCatalogFile would otherwise take such a catalogue for a missing one.
constexpr int AnyAttributes = vbReadOnly | vbHidden | vbSystem | vbArchive;

QString inProgramFolder(const QString& name)
{
    return AddBackslash(AppPath()) + name;
}

// The executable's name as the source tells these errors from the engine's, such as the one
// SetJetSignature raises as DAO.DBEngine.
[[noreturn]] void raiseOwn(int number, const QString& description)
{
    Raise(number, AppEXEName(), description);
}

} // namespace

QString CatalogFilePath() { return inProgramFolder(QStringLiteral("data.cdb")); }
QString CatalogTemplatePath() { return inProgramFolder(QStringLiteral("data.dll")); }
QString CompactionFilePath() { return inProgramFolder(QStringLiteral("data.compacted")); }

// Tries the file in place, then the compacted copy, then the template. All three ways meet in the
// checks at the end, so a normal return means the file was found there, neither read-only nor
// hidden.
void InstallCatalogFile()
{
    gDatabasePath = CatalogFilePath();
    const QString templatePath = CatalogTemplatePath();
    if (!FileExists(gDatabasePath, AnyAttributes) && RestoreCompactedCatalog(CompactionFilePath(), gDatabasePath)) {
        // The logs beside the path were the removed catalogue's.
        SetAsideForeignLogs(gDatabasePath);
    } else if (!FileExists(gDatabasePath, AnyAttributes)) {
        ShowStartupStatusAndYield(QStringLiteral("Initializing database"));
        if (!FileExists(templatePath, AnyAttributes))
            raiseOwn(ErrTemplateMissing, QStringLiteral("Database could not be installed, because the file ")
                                             + templatePath + QStringLiteral(" is missing."));
        // The logs go before the new file takes the name they belong to; SQLite would otherwise
        // treat them as the fresh copy's own.
        SetAsideForeignLogs(gDatabasePath);
        FileCopy(templatePath, gDatabasePath);
        if (!FileExists(gDatabasePath, AnyAttributes))
            raiseOwn(ErrInstallFailed,
                     QStringLiteral("The database could not be installed. Please make sure you have all privilleges "
                                    "to install files and that the media is not read-only."));
        // Archive alone, so that a read-only or hidden attribute on the copy does not fail the
        // checks below.
        SetAttr(gDatabasePath, vbArchive);
    } else if (IsHiddenAttr(gDatabasePath) || IsReadOnlyAttr(gDatabasePath)) {
        PrepareForStartupQuestion();
        const int answer = MsgBox(QStringLiteral("Corvale cannot access the database in its current state. Do you "
                                                 "want Corvale to make it accessible?"),
                                  vbYesNoCancel + vbQuestion, QStringLiteral("Unable to access database"));
        // No and Cancel act alike: the attributes stay as they are and the checks below raise
        // ErrCatalogInaccessible.
        if (answer == vbYes)
            SetAttr(gDatabasePath, vbArchive);
    }
    // The attributes are read afresh, whatever was answered or set above. A file that is both
    // read-only and hidden is reported as read-only.
    if (FileExists(gDatabasePath, AnyAttributes)) {
        if (IsReadOnlyAttr(gDatabasePath))
            raiseOwn(ErrCatalogInaccessible,
                     QStringLiteral("Unable to open the database ") + gDatabasePath + QStringLiteral(" since it is read-only."));
        if (IsHiddenAttr(gDatabasePath))
            raiseOwn(ErrCatalogInaccessible,
                     QStringLiteral("Unable to open the database ") + gDatabasePath + QStringLiteral(" since it is hidden."));
    } else {
        raiseOwn(ErrCatalogMissing,
                 QStringLiteral("Unable to initialize the database. File ") + gDatabasePath + QStringLiteral(" not found."));
    }
}

namespace {

// The signature and run mark the catalogue carried before start-up wrote its own.
QByteArray signatureAtStart;
QByteArray runMarkAtStart;

} // namespace

void PrepareCatalogFile()
{
    if (GetAttr(gDatabasePath) != vbArchive)
        SetAttr(gDatabasePath, vbArchive);
    signatureAtStart.clear();
    runMarkAtStart.clear();
    // A file that is no catalogue is refused by the open, untouched.
    if (FileExists(gDatabasePath, AnyAttributes) && IsCatalogFile(gDatabasePath)) {
        signatureAtStart = ReadBytes(gDatabasePath, 4, 15);
        // A file at rest was closed normally, which leaves no log; a log
        // written by another run than the file's last came from another
        // catalogue.
        if (CatalogHasLogs(gDatabasePath)
            && (signatureAtStart == QByteArray("Standard Jet DF") || !LogsBelongToCatalog(gDatabasePath)))
            SetAsideForeignLogs(gDatabasePath);
        SetJetSignature(gDatabasePath, SignatureInUse);
        runMarkAtStart = CatalogRunMark(gDatabasePath);
        if (!CatalogHasLogs(gDatabasePath))
            MarkCatalogRun(gDatabasePath);
    }
}

namespace {

// A catalogue that did not open keeps what it had; a damaged one is named.
[[noreturn]] void catalogDidNotOpen(const RtError& e)
{
    ResumeNext([] { RestoreCatalogRunMark(gDatabasePath, runMarkAtStart); });
    // The record of this run's mark judges nothing once the old mark is back.
    ResumeNext([] { RemoveCatalogRunRecord(gDatabasePath); });
    // A file the engine cannot read, or finds damaged, is refused as it was
    // found; one only locked or with another password keeps the signature.
    const bool refused = e.number() == dao::err::CorruptDatabase || e.number() == dao::err::UnrecognizedFormat;
    if (refused && signatureAtStart == QByteArray("Standard Jet DF"))
        ResumeNext([] { SetJetSignature(gDatabasePath, SignatureAtRest); });
    if (e.number() != dao::err::CorruptDatabase)
        throw;
    raiseOwn(ErrCatalogDamaged, QStringLiteral("The database ") + gDatabasePath
                                    + QStringLiteral(" is damaged. Corvale has left it as it is; please restore "
                                                     "it from a backup copy."));
}

} // namespace

void OpenCatalog()
{
    gDatabasePassword = settings::DatabasePassword();
    try {
        OpenMainDatabase(dao::PageCheck::WhileReading);
    } catch (const RtError& e) {
        catalogDidNotOpen(e);
    }
    // ReadFieldSizes selects title.label, which a widening stopped after its third step has
    // dropped, so the repair belongs to the open.
    FinishLabelWidening();
}

void AwaitCatalogCheck()
{
    if (!gDatabase)
        return;
    try {
        gDatabase->AwaitPageCheck();
    } catch (const RtError& e) {
        // Both globals are let go first, because catalogDidNotOpen writes header bytes straight
        // into the file, past the engine.
        gTitles.reset();
        gDatabase.reset();
        catalogDidNotOpen(e);
    }
}

void SetJetSignature(const QString& path, int32_t mode)
{
    static const QByteArray inUse("Standard Jet DB");
    static const QByteArray atRest("Standard Jet DF");
    const QByteArray present = ReadBytes(path, 4, 15);
    // Never write into a file that is not a catalogue: it would be damaged
    // and still not open.
    if (present != inUse && present != atRest)
        Raise(dao::err::UnrecognizedFormat, QStringLiteral("DAO.DBEngine"), dao::ErrorText(dao::err::UnrecognizedFormat, path));
    // Any mode other than SignatureAtRest selects the in-use text. Both texts are 15 bytes long,
    // so a write replaces bytes 4 to 18 and moves nothing; a file that already carries the wanted
    // text is not written to.
    const QByteArray& wanted = mode == SignatureAtRest ? atRest : inUse;
    if (present != wanted)
        WriteBytes(path, 4, wanted);
}

void OpenMainDatabase(dao::PageCheck check)
{
    gDatabase =
        dao::DBEngine().OpenDatabase(gDatabasePath, true, false, QStringLiteral(";pwd=") + gDatabasePassword, check);
    catalog::EnsureIndexes(*gDatabase);
}

void ReadFieldSizes()
{
    // Only the declared widths of the fields are wanted, not rows, so one join names all eight
    // columns and idcd = 0 keeps titles out of it. The widths pass through CByte and so have to
    // fit in a byte.
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(
        QStringLiteral("Select title.label, title.nmcd, vendor.nmvendor, platform.nmplatform, type.nmtype, "
                       "specific.nmspecific, mediatype.nmmediatype, Tracks.TrackName from "
                       "title,vendor,platform,type,specific,mediatype,Tracks where title.idvendor = vendor.idvendor "
                       "and title.idplatform = platform.idplatform and title.idtype = type.idtype and "
                       "title.idspecific = specific.idspecific and title.idmediatype = mediatype.idmediatype and "
                       "title.idcd = Tracks.idcd and title.idcd = 0"),
        dao::dbOpenDynaset);
    auto size = [&](const char* name) { return CByte(Variant(int32_t(rs->Fields(QLatin1String(name)).Size()))); };
    gMaxLenLabel = size("label");
    gMaxLenTitle = size("nmcd");
    gMaxLenVendor = size("nmvendor");
    gMaxLenPlatform = size("nmplatform");
    gMaxLenType = size("nmtype");
    gMaxLenSpecific = size("nmspecific");
    gMaxLenMediatype = size("nmmediatype");
    gMaxLenTrackName = size("TrackName");
    rs->Close();
}

// The values travel through a helper column, since the old column must be dropped before its name
// can be used again at the new size. For label and 32 the steps add templabel TEXT (32), fill it,
// drop label, add label TEXT (32), copy back and drop templabel. The name goes into the SQL
// unquoted, so it must be a plain identifier.
void WidenTitleColumn(const QString& column, int16_t size)
{
    ShowStartupStatus(QStringLiteral("Updating Database to new structure"));
    const QString c = column;
    const QString n = QString::number(size);
    const QStringList steps = {
        QStringLiteral("ALTER TABLE title ADD COLUMN temp") + c + QStringLiteral(" TEXT (") + n + QStringLiteral(")"),
        QStringLiteral("UPDATE title SET temp") + c + QStringLiteral(" = ") + c,
        QStringLiteral("ALTER TABLE title DROP COLUMN ") + c,
        QStringLiteral("ALTER TABLE title ADD COLUMN ") + c + QStringLiteral(" TEXT (") + n + QStringLiteral(")"),
        QStringLiteral("UPDATE title SET ") + c + QStringLiteral(" = temp") + c,
        QStringLiteral("ALTER TABLE title DROP COLUMN temp") + c,
    };
    runAsOne(steps);
}

namespace {

// The names are lowered because the caller looks them up with a case-sensitive contains().
QStringList titleColumns()
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = 0"),
                                                    dao::dbOpenSnapshot);
    QStringList names;
    for (int i = 0; i < rs->FieldCount(); ++i)
        names << rs->Fields(i).Name().toLower();
    rs->Close();
    return names;
}

// The width comes from the field's definition, so no row is needed, but the column must exist or
// the query itself fails.
int titleColumnSize(const QString& column)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(QStringLiteral("select ") + column
                                                        + QStringLiteral(" from title where idcd = 0"),
                                                    dao::dbOpenSnapshot);
    const int size = rs->Fields(column).Size();
    rs->Close();
    return size;
}

} // namespace

void FinishLabelWidening()
{
    const QStringList columns = titleColumns();
    // WidenTitleColumn makes templabel in its first step and drops it in its last, so without it
    // nothing is left to finish.
    if (!columns.contains(QStringLiteral("templabel")))
        return;
    ShowStartupStatus(QStringLiteral("Updating Database to new structure"));
    // The first step gave templabel the new width, so the size asked for then can be read back
    // here.
    const QString n = QString::number(titleColumnSize(QStringLiteral("templabel")));
    const QString add = QStringLiteral("ALTER TABLE title ADD COLUMN label TEXT (") + n + QStringLiteral(")");
    const QString fill = QStringLiteral("UPDATE title SET label = templabel");
    const QString drop = QStringLiteral("ALTER TABLE title DROP COLUMN templabel");
    QStringList steps;
    // Without label, templabel holds the only copy of the values, so label is made again and
    // filled from it. A label as wide as templabel is taken for the new column, which leaves the
    // copy and the drop. A label of 20 beside a templabel of 32 is the old column and takes the
    // last branch.
    if (!columns.contains(QStringLiteral("label")))
        steps = {add, fill, drop};
    else if (titleColumnSize(QStringLiteral("label")) == n.toInt())
        steps = {fill, drop};
    else
        // The old column is still whole and templabel may not hold its
        // values yet: the widening goes on from its second step.
        steps = {QStringLiteral("UPDATE title SET templabel = label"), QStringLiteral("ALTER TABLE title DROP COLUMN label"),
                 add, fill, drop};
    // After a failure templabel is still there, so the next OpenCatalog comes back to this work.
    runAsOne(steps);
}

QString CompactDatabaseFile(const QString& source, const QString& dest, const QString& password)
{
    QString result;
    try {
        // The password is given twice: within the locale argument it protects the new file, and in
        // the last argument it opens the source.
        dao::DBEngine().CompactDatabase(source, dest, QStringLiteral(";LANGID=0x0409;CP=1252;COUNTRY=0;pwd=") + password,
                                        dao::dbVersion40, QStringLiteral(";pwd=") + password);
    } catch (const RtError& e) {
        const auto& errors = dao::DBEngine().Errors();
        // Failures are returned as text, not raised, so the caller must test for an empty result.
        // The caught error is used only when the engine lists none; otherwise each listed error is
        // added, with a TAB after the last one too.
        if (errors.empty())
            result += QString::number(e.number()) + QLatin1Char('|') + e.description() + QLatin1Char('\t');
        for (const dao::EngineError& err : errors)
            result += QString::number(err.Number) + QLatin1Char('|') + err.Description + QLatin1Char('\t');
    }
    return result;
}

QString CatalogRealPath()
{
    // A rename onto a link would replace the link and leave the real file behind, so the link is
    // resolved first. canonicalFilePath is empty for a file that does not exist, and the plain
    // path serves then.
    const QString real = QFileInfo(gDatabasePath).canonicalFilePath();
    return real.isEmpty() ? gDatabasePath : real;
}

QString CompactionFilePathFor(const QString& realCatalog)
{
    if (realCatalog == gDatabasePath)
        return CompactionFilePath();
    // A rename cannot cross file systems, so the copy must lie beside the real file. A catalogue
    // that links to /disk/a.cdb gives /disk/data.compacted.
    return AddBackslash(QFileInfo(realCatalog).absolutePath()) + QFileInfo(CompactionFilePath()).fileName();
}

void ReplaceWithCompacted(const QString& compacted, const QString& catalog)
{
    if (!FileExists(compacted, AnyAttributes))
        Raise(rterr::FileNotFound);
    ReplaceFile(compacted, catalog);
}
