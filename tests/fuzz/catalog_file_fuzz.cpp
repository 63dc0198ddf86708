// A catalogue file whose SQLite part the input damages: it is opened and
// every table read; anything wrong is an engine error, and a file that
// opened and was read opens again.

#include "fuzz_support.h"

#include <QFile>

#include <cstdio>

#include "platform/dao/dao.h"
#include "platform/dao/file_header.h"
#include "platform/runtime/error.h"

namespace {

QByteArray gPristine;

// The input as patches over the SQLite part: two bytes of offset, one of
// length, then that many bytes.
QByteArray Damaged(const uint8_t* data, size_t size)
{
    QByteArray file = gPristine;
    const qsizetype part = file.size() - dao::detail::HeaderSize;
    size_t i = 0;
    while (i + 3 <= size && part > 0) {
        qsizetype at = dao::detail::HeaderSize + (qsizetype(data[i] << 8 | data[i + 1]) * 16) % part;
        size_t length = data[i + 2];
        i += 3;
        for (; length > 0 && i < size && at < file.size(); --length, ++i, ++at)
            file[at] = char(data[i]);
    }
    return file;
}

// Opens the file and reads every row of every table; false when the engine refused it.
bool OpenAndRead(const QString& path)
{
    static const char* const tables[] = {"platform", "type", "specific", "vendor", "mediatype", "title", "Tracks"};
    dao::DatabasePtr db;
    try {
        db = dao::DBEngine().OpenDatabase(path, true, false, fuzz::CatalogueConnect());
    } catch (const RtError& e) {
        std::fprintf(stderr, "open: %d %s\n", e.number(), qPrintable(e.description()));
        return false;
    }
    bool read = true;
    for (const char* table : tables) {
        try {
            dao::RecordsetPtr rs = db->OpenRecordset(QStringLiteral("SELECT * FROM ") + QLatin1String(table), dao::dbOpenSnapshot);
            for (int rows = 0; !rs->Eof() && rows < 1000; ++rows) {
                for (int f = 0; f < rs->FieldCount(); ++f)
                    (void)rs->Fields(f).Value();
                rs->MoveNext();
            }
        } catch (const RtError& e) {
            std::fprintf(stderr, "%s: %d %s\n", table, e.number(), qPrintable(e.description()));
            read = false;
        }
    }
    db->Close();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    gPristine = fuzz::ReadFile(fuzz::FreshCatalogue(QStringLiteral("pristine-copy.cdb")));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = fuzz::FilePath(QStringLiteral("damaged.cdb"));
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
    fuzz::WriteFile(path, Damaged(data, size));
    if (OpenAndRead(path))
        fuzz::Check(OpenAndRead(path), "a catalogue that was opened and read opens again");
    return 0;
}
