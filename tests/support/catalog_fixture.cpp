/*
 * Creates, opens, fills and reads back catalogue files for tests. A test writes an empty catalogue
 * first, opens it with the same password, then hands the open database over for the sample rows.
 * Those rows refer to one another by fixed ids.
 */
#include "support/catalog_fixture.h"

#include <QFile>

namespace fixture {

void MakeCatalog(const QString& path, const QString& password, const catalog::SchemaOptions& options)
{
    catalog::WriteEmptyCatalog(path, password, options);
}

dao::DatabasePtr OpenCatalog(const QString& path, const QString& password)
{
    // The password travels in the connect string; true asks for exclusive use, false for
    // read-write.
    return dao::DBEngine().OpenDatabase(path, true, false, QStringLiteral(";pwd=") + password);
}

void AddSampleTitles(dao::Database& db)
{
    // Types and vendors come before the titles that name them. The Tracks inserts list no columns,
    // so they depend on the table's column order. Positions start at 0: title 1 has NumTracks 3
    // and rows 0, 1 and 2.
    const char* statements[] = {
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (1, 'Rock', 1)",
        "INSERT INTO type (idtype, nmtype, idplatform) VALUES (2, 'Tools', 2)",
        "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (1, 'Classic Rock', 1)",
        "INSERT INTO specific (idspecific, nmspecific, idtype) VALUES (2, 'Backup', 2)",
        "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (1, 'Queen', 1)",
        "INSERT INTO vendor (idvendor, nmvendor, idplatform) VALUES (2, 'Acme', 2)",
        ("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
         "label, rating, TitleID, NumTracks, memo) VALUES (1, 'A Night at the Opera', 1, 1, 1, 1, 1, 1, 1, 'OPERA', 90, "
         "1001, 3, 'vinyl rip')"),
        ("INSERT INTO title (idcd, nmcd, nrcds, idvendor, idplatform, idtype, idspecific, idmediatype, iddevicetype, "
         "label, rating, listing) VALUES (2, 'Disk Tools', 2, 2, 2, 2, 2, 1, 1, 'TOOLS', 50, 'setup.exe')"),
        "INSERT INTO Tracks VALUES (1, 0, 'Death on Two Legs')",
        "INSERT INTO Tracks VALUES (1, 1, 'Lazing on a Sunday Afternoon')",
        "INSERT INTO Tracks VALUES (1, 2, 'Bohemian Rhapsody')",
    };
    for (const char* s : statements)
        db.Execute(QString::fromUtf8(s));
}

QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace fixture
