#pragma once

#include <QString>

#include <cstdint>

// Adding, renaming and deleting the entries of the five lookup tables. Each
// routine asks for the name (unless an add is given one), checks its length,
// confirms deletions, removes the titles that use a deleted entry, reports
// its own errors and tells the caller what it did in a lookup result:
// "<id>~<name>" after an add or a rename, "0~" after a delete, and an empty
// text when nothing was written.

// What a lookup routine is asked to do.
using LookupAction = uint8_t;
constexpr LookupAction LookupAdd = 1;
constexpr LookupAction LookupRename = 2;
constexpr LookupAction LookupDelete = 3;

// lId: for an add the parent (0 for a platform, the platform for a type or a
// vendor, the type for a specific kind, the device type for a media type);
// for a rename or a delete the entry's own id. sName: for an add a name to
// take without asking (empty: ask); for a rename or a delete the entry's
// current name.
QString MaintainPlatform(LookupAction bAction, int32_t lId, const QString& sName);
QString MaintainType(LookupAction bAction, int32_t lId, const QString& sName);
QString MaintainSpecific(LookupAction bAction, int32_t lId, const QString& sName);
QString MaintainVendor(LookupAction bAction, int32_t lId, const QString& sName);
QString MaintainMediatype(LookupAction bAction, int32_t lId, const QString& sName);

// The id before the first "~" of a lookup result; a result without one, or
// without a number before it, is reported in a message box and gives 0.
int32_t LookupResultId(const QString& sResult);
// The text after the first "~"; empty when there is none.
QString LookupResultName(const QString& sResult);
