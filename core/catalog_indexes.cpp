#include "core/catalog_indexes.h"

#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>

namespace catalog {

namespace {

// The name columns carry the engine's case-insensitive collation, so the
// indexes order by it and serve "name = '...'" look-ups.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS platform_nmplatform ON platform (nmplatform)",
    "CREATE INDEX IF NOT EXISTS type_nmtype ON type (nmtype)",
    "CREATE INDEX IF NOT EXISTS specific_nmspecific ON specific (nmspecific)",
    "CREATE INDEX IF NOT EXISTS vendor_nmvendor ON vendor (nmvendor)",
    "CREATE INDEX IF NOT EXISTS mediatype_nmmediatype ON mediatype (nmmediatype)",
    "CREATE INDEX IF NOT EXISTS Tracks_idcd_TrackID ON Tracks (idcd, TrackID)",
    nullptr,
};

} // namespace

const char* const* IndexStatements()
{
    return kIndexes;
}

void EnsureIndexes(dao::Database& db)
{
    if (!db.Updatable())
        return;
    // Only what is missing is made: a catalogue that has them all is not
    // written to at all.
    QStringList present;
    dao::RecordsetPtr rs = db.OpenRecordset(QStringLiteral("select name from sqlite_master where type = 'index'"),
                                            dao::dbOpenSnapshot);
    for (; !rs->Eof(); rs->MoveNext())
        present << rs->Fields(0).Value().toString();
    rs->Close();
    for (const char* const* s = kIndexes; *s; ++s) {
        const QString statement = QString::fromLatin1(*s);
        const QString name = statement.section(QLatin1Char(' '), 5, 5);
        if (!present.contains(name, Qt::CaseInsensitive))
            db.Execute(statement);
    }
}

} // namespace catalog
