// One TAB line from the input imported into a fresh catalogue by the TAB
// import: a line taken adds one title with its tracks; a refused line leaves
// no title and no track rows behind.

#include "fuzz_support.h"

#include "core/catalog_db.h"
#include "core/shared_state.h"
#include "exchange/import_tab_file.h"
#include "exchange/tab_line.h"
#include "platform/dao/dao.h"
#include "platform/runtime/dialogs.h"

namespace {

int32_t Count(const QString& sql)
{
    dao::RecordsetPtr rs = gDatabase->OpenRecordset(sql, dao::dbOpenSnapshot);
    return rs->Fields(0).Value().toLong();
}

// The user cancels every question the import asks (a name for a new
// lookup item, for one).
class CancelEverything : public DialogHandler {
public:
    int msgBox(const DialogRecord& box) override { return MsgBoxCancelResult(box.buttons); }
    std::optional<QString> inputBox(const DialogRecord&) override { return std::nullopt; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    SetDialogHandler(new CancelEverything);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString line = QString::fromUtf8(fuzz::Bytes(data, size));
    if (line.contains(QLatin1Char('\n')))
        return 0;  // the file reader hands over single lines only
    gDatabase = dao::DBEngine().OpenDatabase(fuzz::FreshCatalogue(QStringLiteral("import.cdb")), true, false,
                                             fuzz::CatalogueConnect());
    ReadFieldSizes();  // as start-up does
    const int32_t titles = Count(QStringLiteral("SELECT COUNT(*) FROM title"));
    const int32_t tracks = Count(QStringLiteral("SELECT COUNT(*) FROM Tracks"));

    bool added = false;
    {
        importing::TabLineImporter importer(*gDatabase);
        importing::ImportFailure failure;
        added = importer.add(tabline::SplitLine(line), failure);
    }

    const int32_t titlesAfter = Count(QStringLiteral("SELECT COUNT(*) FROM title"));
    const int32_t tracksAfter = Count(QStringLiteral("SELECT COUNT(*) FROM Tracks"));
    if (added) {
        fuzz::Check(titlesAfter == titles + 1, "a line taken adds one title");
        fuzz::Check(tracksAfter >= tracks, "a line taken removes no tracks");
    } else {
        fuzz::Check(titlesAfter == titles, "a refused line leaves no title");
        fuzz::Check(tracksAfter == tracks, "a refused line leaves no track rows");
    }
    gDatabase->Close();
    gDatabase.reset();
    return 0;
}
