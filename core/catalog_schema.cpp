#include "core/catalog_schema.h"

#include "core/catalog_indexes.h"

#include "platform/dao/dao.h"
#include "platform/dao/transaction.h"

namespace catalog {

QString BuiltInPlatformName(int id)
{
    switch (id) {
    case 1: return QStringLiteral("Audio");
    case 2: return QStringLiteral("PC Software");
    case 3: return QStringLiteral("Data Discs");   // titles with a listing of their contents
    case 4: return QStringLiteral("Console Games");
    case 5: return QStringLiteral("Video");
    default: return {};
    }
}

QString DefaultMediatypeName()
{
    return QStringLiteral("CD-ROM");
}

QStringList SchemaStatements(const SchemaOptions& o)
{
    QStringList s;
    // Lookup tables carry no enforced references: deleting an entry leaves
    // the entries below it in place.
    s << QStringLiteral("CREATE TABLE platform (idplatform COUNTER, nmplatform TEXT(%1), "
                        "visible YESNO NOT NULL DEFAULT True)").arg(o.platformSize)
      << QStringLiteral("CREATE TABLE type (idtype COUNTER, nmtype TEXT(%1), idplatform INTEGER)").arg(o.typeSize)
      << QStringLiteral("CREATE TABLE specific (idspecific COUNTER, nmspecific TEXT(%1), idtype INTEGER)").arg(o.specificSize)
      << QStringLiteral("CREATE TABLE vendor (idvendor COUNTER, nmvendor TEXT(%1), idplatform INTEGER)").arg(o.vendorSize)
      << QStringLiteral("CREATE TABLE mediatype (idmediatype COUNTER, nmmediatype TEXT(%1), iddevicetype INTEGER)")
             .arg(o.mediatypeSize)
      // rating defaults to 0 so that titles the CD-player imports add (which
      // write no rating) are found by a search's rating range like any other.
      // TitleID and NumTracks have no default: absent values may repeat.
      << QStringLiteral("CREATE TABLE title (idcd COUNTER, nmcd TEXT(%1), nrcds TINYINT, idvendor INTEGER, "
                        "idplatform INTEGER, idtype INTEGER, idspecific INTEGER, idmediatype INTEGER, "
                        "iddevicetype INTEGER, idfilesystem INTEGER, capacity SMALLINT, freespace SMALLINT, "
                        "label TEXT(%2), rating SMALLINT DEFAULT 0, listing LONGTEXT, TitleID INTEGER, "
                        "NumTracks TINYINT, memo LONGTEXT, created DATETIME, modified DATETIME, price REAL, "
                        "visible YESNO DEFAULT False)")
             .arg(o.titleSize)
             .arg(o.labelSize)
      << QStringLiteral("CREATE UNIQUE INDEX title_TitleID ON title (TitleID)")
      << QStringLiteral("CREATE INDEX title_idplatform ON title (idplatform)")
      // A title's track rows go with it, however the title is deleted.
      << QStringLiteral("CREATE TABLE Tracks (idcd INTEGER REFERENCES title (idcd) ON DELETE CASCADE, "
                        "TrackID SMALLINT, TrackName TEXT(%1))").arg(o.trackNameSize)
      << QStringLiteral("CREATE INDEX Tracks_idcd ON Tracks (idcd)");
    for (const char* const* index = IndexStatements(); *index; ++index)
        s << QString::fromLatin1(*index);
    for (int id = 1; id <= 5; ++id)
        s << QStringLiteral("INSERT INTO platform (idplatform, nmplatform, visible) VALUES (%1, '%2', True)")
                 .arg(id)
                 .arg(BuiltInPlatformName(id));
    s << QStringLiteral("INSERT INTO mediatype (idmediatype, nmmediatype, iddevicetype) VALUES (1, '%1', 1)")
             .arg(DefaultMediatypeName());
    return s;
}

void WriteEmptyCatalog(const QString& path, const QString& password, const SchemaOptions& options)
{
    dao::DatabasePtr db = dao::DBEngine().CreateDatabase(path, dao::dbLangGeneral + QStringLiteral(";pwd=") + password);
    try {
        dao::Transaction change(*db);
        for (const QString& statement : SchemaStatements(options))
            db->Execute(statement);
        change.Commit();
    } catch (...) {
        db->Close();
        throw;
    }
    db->Close();
}

} // namespace catalog
