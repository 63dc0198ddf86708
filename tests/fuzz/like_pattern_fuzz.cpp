// LIKE patterns from the input, bound and written into the statement, run
// against a catalogue: a text matches itself with its wildcards bracketed,
// and "*" matches every text.

#include "fuzz_support.h"

#include "platform/dao/dao.h"
#include "platform/runtime/error.h"

namespace {

dao::DatabasePtr gDb;

// Every character that means something in a pattern, in brackets.
QString Literal(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') || c == QLatin1Char('['))
            out += QLatin1Char('[') + c + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

// Whether the title with id 1 passes "value LIKE pattern"; nullopt for a pattern the engine refuses.
std::optional<bool> Like(const QString& value, const QString& pattern)
{
    try {
        dao::RecordsetPtr rs = gDb->OpenRecordset(QStringLiteral("SELECT idcd FROM title WHERE idcd = 1 AND ? LIKE ?"),
                                                  dao::Params{Variant(value), Variant(pattern)}, dao::dbOpenSnapshot);
        return !rs->Eof();
    } catch (const RtError&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::StartApplication();
    gDb = dao::DBEngine().OpenDatabase(fuzz::FreshCatalogue(QStringLiteral("like.cdb")), true, false,
                                       fuzz::CatalogueConnect());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(fuzz::Bytes(data, size));
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    const QString pattern = cut < 0 ? text : text.left(cut);
    const QString value = cut < 0 ? text : text.mid(cut + 1);

    (void)Like(value, pattern);
    fuzz::Check(Like(value, Literal(value)) == std::optional<bool>(true), "a text matches itself as a literal");
    fuzz::Check(Like(value, QStringLiteral("*")) == std::optional<bool>(true), "* matches every text");

    // The pattern written into the statement is checked when it is translated.
    QString quoted = pattern;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    try {
        dao::RecordsetPtr rs = gDb->OpenRecordset(QStringLiteral("SELECT idcd FROM title WHERE nmcd LIKE '%1'").arg(quoted),
                                                  dao::dbOpenSnapshot);
        while (!rs->Eof())
            rs->MoveNext();
    } catch (const RtError&) {
    }
    return 0;
}
