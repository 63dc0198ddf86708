#pragma once

#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>

// The name look-ups of the TAB import: a name of a file's line turned into
// the id of its lookup entry, the entry added through the lookup
// maintenance routines when it is missing.
namespace importing {

enum class LookupKind { Platform, Type, Specific, Vendor, Mediatype };

// The id of the last row whose name is the trimmed name under the parent
// (the platform of a type or vendor, the type of a specific kind, the device
// type of a media type; unused for a platform); else, with create, the id of
// the entry the maintenance routine adds; 0 when there is none. The query is
// opened into rs when one is given. Engine errors go to the caller.
int32_t FindOrAdd(dao::Database& catalogue, LookupKind kind, int32_t parent, const QString& name, bool create,
                  dao::RecordsetPtr* rs = nullptr);

// The size of the kind's name column as start-up read it.
int NameColumnSize(LookupKind kind);

} // namespace importing
