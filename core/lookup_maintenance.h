#pragma once

#include <QString>

#include <cstdint>

// Adding, renaming and deleting the entries of the five lookup tables. Each
// routine asks for the name (unless an add is given one), checks its length,
// confirms deletions, removes the titles that use a deleted entry, reports
// its own errors and tells the caller what it did in a lookup result.

// What a lookup routine is asked to do.
using LookupAction = uint8_t;
constexpr LookupAction LookupAdd = 1;
constexpr LookupAction LookupRename = 2;
constexpr LookupAction LookupDelete = 3;

// What a routine did: wrote an entry (an add or a rename; its id and its
// name as stored, trimmed), deleted one, or nothing (the user cancelled or
// declined, the name was empty or unchanged, or an error was reported).
struct LookupResult {
    enum class Done { Nothing, Written, Deleted };
    Done done = Done::Nothing;
    int32_t id = 0;   // the entry written; 0 otherwise
    QString name;     // the name written; empty otherwise

    bool isEmpty() const { return done == Done::Nothing; }
    bool written() const { return done == Done::Written; }
    bool deleted() const { return done == Done::Deleted; }
};

// lId: for an add the parent (0 for a platform, the platform for a type or a
// vendor, the type for a specific kind, the device type for a media type);
// for a rename or a delete the entry's own id. sName: for an add a name to
// take without asking (empty: ask); for a rename or a delete the entry's
// current name.
LookupResult MaintainPlatform(LookupAction bAction, int32_t lId, const QString& sName);
LookupResult MaintainType(LookupAction bAction, int32_t lId, const QString& sName);
LookupResult MaintainSpecific(LookupAction bAction, int32_t lId, const QString& sName);
LookupResult MaintainVendor(LookupAction bAction, int32_t lId, const QString& sName);
LookupResult MaintainMediatype(LookupAction bAction, int32_t lId, const QString& sName);
