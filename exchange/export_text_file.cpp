/*
 * Gathers lines as Unicode text and encodes them in blocks into a replacing file. Open must come
 * first, as the writers raise an error without it; Close then commits the file, or Abandon drops
 * it.
 */
#include "exchange/export_text_file.h"

#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/sys/settings.h"

namespace {

// 65,536 UTF-16 units, checked after a whole line, so a block ends on a line end.
constexpr qsizetype kFlushChars = 64 * 1024;

} // namespace

void ExportTextFile::Open(const QString& path)
{
    pending_.clear();
    file_.Open(path);
    // One code page for the whole file, read once rather than at every flush.
    codePage_ = settings::CodePage();
}

void ExportTextFile::WriteLine(const QString& line)
{
    if (!file_.IsOpen())
        Raise(rterr::BadFileMode);
    pending_ += line;
    pending_ += QLatin1String("\r\n");
    if (pending_.size() >= kFlushChars)
        flush();
}

void ExportTextFile::WriteLine(std::initializer_list<QStringView> parts)
{
    if (!file_.IsOpen())
        Raise(rterr::BadFileMode);
    for (QStringView part : parts)
        pending_ += part;
    pending_ += QLatin1String("\r\n");
    if (pending_.size() >= kFlushChars)
        flush();
}

void ExportTextFile::WriteEncoded(const QByteArray& bytes)
{
    if (!file_.IsOpen())
        Raise(rterr::BadFileMode);
    // Text still pending belongs before these bytes, so it goes out first.
    flush();
    file_.Write(bytes);
}

void ExportTextFile::flush()
{
    if (pending_.isEmpty())
        return;
    const QByteArray bytes = EncodeAnsi(pending_, codePage_);
    pending_.clear();
    file_.Write(bytes);
}

void ExportTextFile::Close()
{
    if (!file_.IsOpen())
        return;
    try {
        flush();
    } catch (...) {
        // The last flush can fail too; dropping the file here keeps a short export from replacing
        // the target.
        Abandon();
        throw;
    }
    file_.Commit();
}

void ExportTextFile::Abandon()
{
    pending_.clear();
    file_.Abandon();
}
