#include "core/catalog_indexes.h"

#include "platform/dao/dao.h"

#include <QString>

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
    for (const char* const* s = kIndexes; *s; ++s)
        db.Execute(QString::fromLatin1(*s));
}

} // namespace catalog
