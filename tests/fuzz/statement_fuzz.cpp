// Statements in the engine's dialect from the input, translated and run
// against a fresh catalogue: whatever a statement does or fails to do, the
// catalogue opens again afterwards and its rows can be read.

#include "fuzz_support.h"

#include "platform/dao/dao.h"
#include "platform/runtime/error.h"

namespace {

void ReadAll(const dao::RecordsetPtr& rs)
{
    for (int rows = 0; !rs->Eof() && rows < 1000; ++rows) {
        for (int i = 0; i < rs->FieldCount(); ++i)
            (void)rs->Fields(i).Value();
        rs->MoveNext();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(fuzz::Bytes(data, size));
    const QString path = fuzz::FreshCatalogue(QStringLiteral("statement.cdb"));
    {
        dao::DatabasePtr db = dao::DBEngine().OpenDatabase(path, true, false, fuzz::CatalogueConnect());
        try {
            if (sql.trimmed().startsWith(QLatin1String("select"), Qt::CaseInsensitive))
                ReadAll(db->OpenRecordset(sql, dao::dbOpenSnapshot));
            else
                db->Execute(sql);
        } catch (const RtError&) {
        }
        db->Close();
    }
    dao::DatabasePtr again = dao::DBEngine().OpenDatabase(path, true, false, fuzz::CatalogueConnect());
    try {
        ReadAll(again->OpenRecordset(QStringLiteral("SELECT * FROM Tracks"), dao::dbOpenSnapshot));
    } catch (const RtError& e) {
        // a statement may have dropped or changed the table, never the file
        fuzz::Check(e.number() != 3343 && e.number() != 3049, "the catalogue stays a sound file");
    }
    again->Close();
    return 0;
}
