#include "exchange/name_lookups.h"

#include "core/lookup_maintenance.h"
#include "core/shared_state.h"
#include "platform/runtime/strings.h"

#include <optional>

namespace importing {

namespace {

struct KindTable {
    const char* find;     // the name is the last mark
    const char* findId;   // the same rows, their ids alone
    const char* idColumn;
    LookupResult (*maintain)(LookupAction, int32_t, const QString&);
};

const KindTable& TableOf(LookupKind kind)
{
    static const KindTable tables[] = {
        {"select * from platform where nmplatform = ?", "select idplatform from platform where nmplatform = ?",
         "idplatform", MaintainPlatform},
        {"select * from type where idplatform = ? and nmtype = ?",
         "select idtype from type where idplatform = ? and nmtype = ?", "idtype", MaintainType},
        {"select * from specific where idtype = ? and nmspecific = ?",
         "select idspecific from specific where idtype = ? and nmspecific = ?", "idspecific", MaintainSpecific},
        {"select * from vendor where idplatform = ? and nmvendor = ?",
         "select idvendor from vendor where idplatform = ? and nmvendor = ?", "idvendor", MaintainVendor},
        {"select * from mediatype where iddevicetype = ? and nmmediatype = ?",
         "select idmediatype from mediatype where iddevicetype = ? and nmmediatype = ?", "idmediatype",
         MaintainMediatype},
    };
    return tables[int(kind)];
}

} // namespace

int32_t FindOrAdd(dao::Database& catalogue, LookupKind kind, int32_t parent, const QString& name, bool create,
                  dao::RecordsetPtr* rs)
{
    const KindTable& t = TableOf(kind);
    const QString trimmed = Trim(name);
    const dao::Params params =
        kind == LookupKind::Platform ? dao::Params{Variant(trimmed)} : dao::Params{Variant(parent), Variant(trimmed)};
    if (rs) {
        *rs = catalogue.OpenRecordset(QString::fromLatin1(t.find), params, dao::dbOpenDynaset);
        if (!((*rs)->Eof() && (*rs)->Bof())) {
            (*rs)->MoveLast();
            return (*rs)->Fields(QString::fromLatin1(t.idColumn)).Value().toLong();
        }
    } else {
        // Only the id is wanted: the rows are read as they come, no set is kept.
        std::optional<int32_t> last;
        catalogue.ReadRows(QString::fromLatin1(t.findId), params,
                           [&](const dao::ReadRow& row) { last = row.Value(0).toLong(); });
        if (last)
            return *last;
    }
    if (!create)
        return 0;
    return t.maintain(LookupAdd, kind == LookupKind::Platform ? 0 : parent, trimmed).id;
}

int NameColumnSize(LookupKind kind)
{
    switch (kind) {
    case LookupKind::Platform: return gMaxLenPlatform;
    case LookupKind::Type: return gMaxLenType;
    case LookupKind::Specific: return gMaxLenSpecific;
    case LookupKind::Vendor: return gMaxLenVendor;
    case LookupKind::Mediatype: return gMaxLenMediatype;
    }
    return 0;
}

} // namespace importing
