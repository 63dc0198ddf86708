#include "exchange/disc_titles.h"

#include "core/shared_state.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/dates.h"

#include <QDateTime>

namespace importing {

int32_t AudioVendorId(dao::Database& catalogue, const QString& name)
{
    dao::RecordsetPtr vendors =
        catalogue.OpenRecordset(QStringLiteral("select * from vendor where idplatform = ? and nmvendor = ?"),
                                dao::Params{Variant(AudioPlatformId), Variant(name)}, dao::dbOpenDynaset);
    if (!(vendors->Eof() && vendors->Bof())) {
        vendors->MoveLast();
        return vendors->Fields(QStringLiteral("idvendor")).Value().toLong();
    }
    vendors->AddNew();
    vendors->Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
    vendors->Fields(QStringLiteral("nmvendor")) = Variant(name);
    // The new row's own id, known as soon as the row is started.
    const int32_t id = vendors->Fields(QStringLiteral("idvendor")).Value().toLong();
    try {
        vendors->Update();
    } catch (...) {
        ResumeNext([&] { vendors->CancelUpdate(); });
        throw;
    }
    return id;
}

Variant TodayValue()
{
    // Asking for the local date reads the time zone each time: the day is
    // kept while the clock stays within it.
    static QDate day;
    static qint64 dayStart = 0, dayEnd = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!day.isValid() || now < dayStart || now >= dayEnd) {
        day = Today();
        dayStart = day.startOfDay().toMSecsSinceEpoch();
        dayEnd = day.addDays(1).startOfDay().toMSecsSinceEpoch();
    }
    return Variant::fromDate(day);
}

namespace {

void setDiscFields(dao::Recordset& rs, const DiscTitle& disc)
{
    rs.Fields(QStringLiteral("nmcd")) = disc.name;
    rs.Fields(QStringLiteral("nrcds")) = Variant(uint8_t(1));
    rs.Fields(QStringLiteral("idvendor")) = Variant(disc.vendor);
    rs.Fields(QStringLiteral("idplatform")) = Variant(AudioPlatformId);
    rs.Fields(QStringLiteral("idtype")) = Variant(disc.type);
    rs.Fields(QStringLiteral("idspecific")) = Variant(disc.specific);
    rs.Fields(QStringLiteral("idmediatype")) = Variant(DefaultMediatypeId);
    rs.Fields(QStringLiteral("TitleID")) = disc.titleId;
    rs.Fields(QStringLiteral("NumTracks")) = Variant(disc.tracks);
    rs.Fields(QStringLiteral("modified")) = TodayValue();
}

} // namespace

int32_t AddDiscTitle(dao::Database& catalogue, const DiscTitle& disc)
{
    dao::RecordsetPtr titles =
        catalogue.OpenRecordset(QStringLiteral("select * from title where idcd = 0"), dao::dbOpenDynaset);
    titles->AddNew();
    try {
        setDiscFields(*titles, disc);
        titles->Fields(QStringLiteral("created")) = TodayValue();
        const int32_t idcd = titles->Fields(QStringLiteral("idcd")).Value().toLong();
        titles->Update();
        return idcd;
    } catch (...) {
        ResumeNext([&] {
            if (titles->EditMode() != dao::dbEditNone)
                titles->CancelUpdate();
        });
        throw;
    }
}

int32_t OverwriteDiscTitle(dao::Database& catalogue, const DiscTitle& disc)
{
    dao::RecordsetPtr rs = catalogue.OpenRecordset(QStringLiteral("select * from title where TitleID = ?"),
                                                   dao::Params{disc.titleId}, dao::dbOpenDynaset);
    const int32_t idcd = rs->Fields(QStringLiteral("idcd")).Value().toLong();   // 3021 when none
    rs->Edit();
    try {
        setDiscFields(*rs, disc);
        rs->Update();
    } catch (...) {
        ResumeNext([&] { rs->CancelUpdate(); });
        throw;
    }
    catalogue.Execute(QStringLiteral("Delete from Tracks where idcd = ?"), dao::Params{Variant(idcd)});
    return idcd;
}

namespace {

std::optional<RtError> asOneChange(dao::Database& catalogue, const std::function<void()>& change)
{
    try {
        dao::Transaction t(catalogue);
        change();
        t.Commit();
        return std::nullopt;
    } catch (const RtError& e) {
        return e;
    } catch (const std::exception&) {
        return RtError(0, QString());
    }
}

} // namespace

std::optional<RtError> StoreDiscTitle(dao::Database& catalogue, const DiscTitle& disc, bool overwrite,
                                      const std::function<void(int32_t idcd)>& writeTracks)
{
    std::optional<RtError> error = asOneChange(catalogue, [&] { writeTracks(AddDiscTitle(catalogue, disc)); });
    if (error && overwrite)
        error = asOneChange(catalogue, [&] { writeTracks(OverwriteDiscTitle(catalogue, disc)); });
    return error;
}

} // namespace importing
