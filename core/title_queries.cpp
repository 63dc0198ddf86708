#include "core/title_queries.h"

#include "core/shared_state.h"
#include "platform/runtime/error.h"

namespace {

const QString RangeHead = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype and title.idplatform = vendor.idplatform "
    "and platform.idplatform >= ");
const QString RangeTail = QStringLiteral(" and platform.idplatform <= ");
const QString ListHead = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype and title.idplatform = vendor.idplatform "
    "and platform.idplatform in ");
const QString TypeCondition = QStringLiteral(" and title.idtype = ");
const QString Order = QStringLiteral(" order by platform.nmplatform, title.nmcd");
const QString AllTitles = QStringLiteral(
    "Select * from title,vendor,platform,type,specific,mediatype where title.idvendor = vendor.idvendor and "
    "title.idplatform = platform.idplatform and title.idtype = type.idtype and title.idspecific = "
    "specific.idspecific and title.idmediatype = mediatype.idmediatype order by platform.nmplatform, title.nmcd");
const QString MediatypeList = QStringLiteral("select idmediatype, nmmediatype from mediatype");

// Visible platforms with their types (a platform without types gives one row
// with Null type columns). The id after the name keeps the rows of two
// platforms of the same name apart.
const QString FolderTree = QStringLiteral(
    "select platform.idplatform, platform.nmplatform, type.idtype, type.nmtype from platform left join type on "
    "platform.idplatform = type.idplatform where platform.visible <> 0 "
    "order by platform.nmplatform, platform.idplatform, type.nmtype, type.idtype");

// The open catalogue; without one the step fails like any refused statement.
dao::Database& Catalogue()
{
    if (!gDatabase)
        Raise(91);
    return *gDatabase;
}

QString Id(int32_t id)
{
    return QString::number(id);
}

QString PlatformStatement(int32_t iIdFrom, int32_t iIdTo, const QString& sPlatformList)
{
    if (sPlatformList.isEmpty())
        return RangeHead + Id(iIdFrom) + RangeTail + Id(iIdTo) + Order;
    return ListHead + sPlatformList + Order;
}

// The statement of a mode that lists titles; empty for any other mode.
QString ListStatement(const QString& sMode, int32_t iIdFrom, int32_t iIdTo, const QString& sPlatformList)
{
    if (sMode == QLatin1String("all"))
        return AllTitles;
    if (sMode == QLatin1String("platform"))
        return PlatformStatement(iIdFrom, iIdTo, sPlatformList);
    if (sMode == QLatin1String("platformtype"))
        return ListHead + sPlatformList + TypeCondition + Id(iIdFrom) + Order;
    if (sMode == QLatin1String("search"))
        return gSearchSQL;
    return {};
}

bool IsListMode(const QString& sMode)
{
    return sMode == QLatin1String("all") || sMode == QLatin1String("platform")
        || sMode == QLatin1String("platformtype") || sMode == QLatin1String("search");
}

// The values bound to a mode's statement: only the stored search has any.
dao::Params ListParams(const QString& sMode)
{
    return sMode == QLatin1String("search") ? gSearchParams : dao::Params{};
}

// Opens a statement and reads its first row, where the engine checks a
// bound pattern; the engine's error reaches the caller.
dao::RecordsetPtr OpenChecked(const QString& sql, const dao::Params& params, int options)
{
    dao::RecordsetPtr rs = Catalogue().OpenRecordset(sql, params, dao::dbOpenDynaset, options);
    rs->Eof();
    return rs;
}

} // namespace

QString GetTitleSql(const QString& sMode, bool bOpen, dao::RecordsetPtr& rs, int32_t iIdFrom, int32_t iIdTo,
                    const QString& sPlatformList)
{
    QString sql;
    if (sMode == QLatin1String("treeview"))
        sql = FolderTree;
    else if (sMode == QLatin1String("mediatype"))
        sql = MediatypeList;
    else
        sql = ListStatement(sMode, iIdFrom, iIdTo, sPlatformList);

    if (bOpen && !sql.isEmpty()) {
        ResumeNext([&] {
            dao::RecordsetPtr opened = OpenChecked(sql, ListParams(sMode), dao::dbReadOnly);
            rs = opened;
        });
    }
    return sql;
}

QString OpenTitles(const QString& sMode, int32_t iIdFrom, int32_t iIdTo, const QString& sPlatformList)
{
    if (!IsListMode(sMode))
        return {};
    gSQL = ListStatement(sMode, iIdFrom, iIdTo, sPlatformList);
    gSQLParams = ListParams(sMode);

    QString refusal;
    dao::RecordsetPtr opened;
    try {
        opened = OpenChecked(gSQL, gSQLParams, 0);
    } catch (const RtError& e) {
        refusal = e.description();
        // A refused statement lists nothing, and gSQL says so, so that a
        // reopen gives the same empty set (no platform has id -1).
        gSQL = PlatformStatement(-1, -1, {});
        gSQLParams.clear();
        ResumeNext([&] { opened = Catalogue().OpenRecordset(gSQL, dao::dbOpenDynaset); });
    }
    gTitles = opened;
    return refusal;
}

void MarkFolderSelected(int32_t iIndex, const QString& sKey)
{
    gSelectedIndex = iIndex;
    gSelectedKey = sKey;
    gLastKey = QStringLiteral("forcechange");
}
