#include "exchange/import_window.h"

#include "core/shared_state.h"
#include "exchange/import_numbers.h"
#include "exchange/tab_line.h"
#include "platform/dao/dao_errors.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"
#include "platform/runtime/strings.h"
#include "platform/sys/files.h"

#include <QElapsedTimer>

#include <deque>
#include <utility>

namespace {

constexpr int32_t kOpenFlags = 6148;
// Lines are committed in groups, at least this often, so that a crash loses
// little and the import does not pay for a commit per line.
constexpr qint64 kCommitMilliseconds = 250;

// Blank as the line reader sees it: nothing but spaces (a TAB is not blank).
bool IsBlankLine(const QString& line)
{
    for (QChar c : line)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

QString ErrorLine(const RtError& e)
{
    return QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(": ") + e.description();
}

// The columns of one line, read and converted before anything is written.
struct TabTitle {
    QString platform, type, specific, vendor, title, mediatype, label;
    int32_t rating = 0;
    QString listing;
    int32_t titleId = 0;
    int32_t numTracks = 0;
    QString memo;
    QStringList trackNames;
    int32_t nrcds = 1;
};

TabTitle ReadColumns(const QStringList& cols)
{
    using namespace tabline;
    const auto col = [&](int index) -> const QString& {
        if (index >= cols.size())
            Raise(rterr::SubscriptOutOfRange);
        return cols[index];
    };
    const auto textOrMarker = [](const QString& text) { return text.isEmpty() ? NoValueMarker : DecodeNewlines(text); };
    TabTitle t;
    t.platform = col(ColPlatform);
    t.type = col(ColType);
    t.specific = col(ColSpecific);
    t.vendor = col(ColVendor);
    t.title = col(ColTitle);
    t.mediatype = col(ColMediatype);
    t.label = col(ColLabel);
    // Number columns: empty gives the default, else a decimal integer of the column's width.
    const auto number = [&](int index, int32_t empty, int32_t lowest, int32_t highest) {
        const QString& text = col(index);
        return text.isEmpty() ? empty : importing::StrictInteger(text, lowest, highest);
    };
    t.rating = number(ColRating, 0, INT16_MIN, INT16_MAX);
    t.listing = textOrMarker(col(ColListing));
    t.titleId = number(ColTitleId, 0, INT32_MIN, INT32_MAX);
    t.numTracks = number(ColNumTracks, 0, 0, UINT8_MAX);
    t.memo = textOrMarker(col(ColMemo));
    t.trackNames = SplitTrackNames(col(ColTrackNames));
    t.nrcds = number(ColNrCds, 1, 0, UINT8_MAX);
    return t;
}

// A set's fields as the import names them, each looked up by its name the
// first time it is asked for. The names are the literals of the code.
class FieldsByName {
public:
    dao::Field& get(const dao::RecordsetPtr& rs, const char* name)
    {
        if (owner_ != rs.get()) {
            fields_.clear();
            owner_ = rs.get();
            next_ = 0;
        }
        // Every line asks in the same order: the one after the last is the likely one.
        if (next_ < fields_.size() && fields_[next_].first == name)
            return fields_[next_++].second;
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i].first == name) {
                next_ = i + 1;
                return fields_[i].second;
            }
        fields_.emplace_back(name, rs->Fields(QString::fromLatin1(name)));
        next_ = fields_.size();
        return fields_.back().second;
    }

private:
    const dao::Recordset* owner_ = nullptr;
    std::deque<std::pair<const char*, dao::Field>> fields_;   // stays in place as it grows
    size_t next_ = 0;
};

} // namespace

struct TabFields {
    FieldsByName title;
    FieldsByName track;
};

void frmImport::ImportTabFields(const QStringList& sFields, dao::RecordsetPtr& rsTitles, dao::RecordsetPtr& rs,
                                bool bWarn, bool& bResult)
{
    bResult = false;
    bool inLine = false;
    try {
        const TabTitle t = ReadColumns(sFields);

        // Each name is looked up once per file: the ids found or added are
        // kept for the lines that follow. An empty name is never kept, so
        // that every line without it asks again.
        const auto lookUp = [&](char kind, int32_t parent, const QString& name, const auto& findOrAdd) {
            const QString trimmed = Trim(name);
            const TabLookupKey key{kind, parent, trimmed};
            if (!trimmed.isEmpty())
                if (const auto it = m_tabLookupIds.constFind(key); it != m_tabLookupIds.constEnd())
                    return *it;
            int32_t id = 0;
            findOrAdd(trimmed, id);
            if (id != 0 && !trimmed.isEmpty())
                m_tabLookupIds.insert(key, id);
            return id;
        };
        const int32_t idPlatform = lookUp('p', 0, t.platform, [&](const QString& n, int32_t& id) {
            FindOrAddPlatform(rs, n, true, id);
        });
        const int32_t idType = lookUp('t', idPlatform, t.type, [&](const QString& n, int32_t& id) {
            FindOrAddType(rs, n, idPlatform, true, id);
        });
        const int32_t idSpecific = lookUp('s', idType, t.specific, [&](const QString& n, int32_t& id) {
            FindOrAddSpecific(rs, n, idType, true, id);
        });
        const int32_t idVendor = lookUp('v', idPlatform, t.vendor, [&](const QString& n, int32_t& id) {
            FindOrAddVendor(rs, n, idPlatform, true, id);
        });
        const int32_t idMediatype = lookUp('m', DefaultDeviceTypeId, t.mediatype, [&](const QString& n, int32_t& id) {
            FindOrAddMediatype(rs, n, DefaultDeviceTypeId, true, id);
        });
        // A title without one of its entries would be in no folder, no search and no export.
        if (idPlatform == 0 || idType == 0 || idSpecific == 0 || idVendor == 0 || idMediatype == 0)
            throw RtError(dao::err::RelatedRecordRequired, dao::ErrorText(dao::err::RelatedRecordRequired));

        // The title and its tracks go in together or not at all; the
        // lookup entries added above stay.
        gDatabase->BeginTrans();
        inLine = true;
        if (!m_tabFields)
            m_tabFields = std::make_shared<TabFields>();
        TabFields& fields = *m_tabFields;
        const auto field = [&](const char* name) -> dao::Field& { return fields.title.get(rsTitles, name); };
        rsTitles->AddNew();
        const int32_t idcd = field("idcd").Value().toLong();
        field("nmcd") = Variant(t.title);
        field("nrcds") = Variant(t.nrcds);
        field("idvendor") = Variant(idVendor);
        field("idplatform") = Variant(idPlatform);
        field("idtype") = Variant(idType);
        field("idspecific") = Variant(idSpecific);
        field("idmediatype") = Variant(idMediatype);
        field("iddevicetype") = Variant(DefaultDeviceTypeId);
        field("idfilesystem") = Variant(int32_t(1));
        field("capacity") = Variant(int16_t(0));
        field("freespace") = Variant(int16_t(0));
        if (t.titleId != 0)
            field("TitleID") = Variant(t.titleId);
        field("NumTracks") = Variant(t.numTracks);
        field("rating") = Variant(t.rating);
        field("price") = Variant(0.0f);
        field("label") = Variant(t.label);
        field("listing") = Variant(t.listing);
        field("memo") = Variant(t.memo);
        const Variant today = importing::TodayValue();
        field("created") = today;
        field("modified") = field("created");
        rsTitles->Update();

        if (t.numTracks > t.trackNames.size())
            Raise(rterr::SubscriptOutOfRange);
        if (t.numTracks > 0) {
            // One set for every line's track rows: it only appends.
            if (!m_rsTabTracks)
                m_rsTabTracks = gDatabase->OpenRecordset(QStringLiteral("SELECT * FROM Tracks WHERE idcd = 0"),
                                                         dao::dbOpenDynaset);
            for (int n = 0; n < t.numTracks; ++n) {
                m_rsTabTracks->AddNew();
                fields.track.get(m_rsTabTracks, "idcd") = Variant(idcd);
                fields.track.get(m_rsTabTracks, "TrackID") = Variant(int16_t(n));
                fields.track.get(m_rsTabTracks, "TrackName") = Variant(t.trackNames[n]);
                m_rsTabTracks->Update();
            }
        }
        gDatabase->CommitTrans();
        inLine = false;
        bResult = true;
    } catch (const std::exception& ex) {
        const auto* rt = dynamic_cast<const RtError*>(&ex);
        const RtError e = rt ? *rt : RtError(rterr::ApplicationDefined, ErrorText(rterr::ApplicationDefined));
        // Nothing half-written stays: no pending row, no title, no track rows.
        ResumeNext([&] {
            if (rsTitles && rsTitles->EditMode() != dao::dbEditNone)
                rsTitles->CancelUpdate();
        });
        ResumeNext([&] {
            if (m_rsTabTracks && m_rsTabTracks->IsOpen() && m_rsTabTracks->EditMode() != dao::dbEditNone)
                m_rsTabTracks->CancelUpdate();
        });
        if (inLine)
            ResumeNext([&] { gDatabase->Rollback(); });
        if (bWarn) {
            const QString title = sFields.size() > tabline::ColTitle ? sFields[tabline::ColTitle] : QString();
            MsgBox(ErrorLine(e), vbCritical, QStringLiteral("Error adding title ") + title);
        }
        bResult = false;
    }
}

void frmImport::ImportFromTabFile()
{
    if (!m_cHookDlg)
        m_cHookDlg = std::make_unique<cCommonDialog>();
    cCommonDialog& dlg = *m_cHookDlg;
    dlg.SetDialogTitle(QStringLiteral("Select a TAB delimited file to import cd-titles from"));
    dlg.SetCancelError(false);
    dlg.SetDefaultExt(QStringLiteral("txt"));
    dlg.Setflags(kOpenFlags);
    dlg.SetInitDir(AppPath());
    dlg.SetFilter(QStringLiteral("textfiles (*.txt)|*.txt|all files (*.*)|*.*"));
    dlg.SetFilterIndex(1);
    dlg.SetHookDialog(true);
    dlg.ShowOpen();
    const QString path = dlg.Filename();
    if (path.isEmpty())
        return;

    dao::RecordsetPtr rsTitles;
    QStringList lines;
    try {
        rsTitles = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = 0"), dao::dbOpenDynaset);
        lines = ReadTextLines(path);
    } catch (const RtError& e) {
        MsgBox(ErrorLine(e), vbCritical, QStringLiteral("Error when importing from TAB delimited file"));
        return;
    }

    const QString caption = Check1(2).Caption();
    dao::RecordsetPtr rs;
    m_tabLookupIds.clear();
    // The lines go in in groups: each line on its own inside the group, the
    // group committed every kCommitMilliseconds and at the end.
    bool grouped = false;
    QElapsedTimer sinceCommit;
    const auto commitGroup = [&]() -> bool {
        if (!grouped)
            return true;
        grouped = false;
        try {
            gDatabase->CommitTrans();
            return true;
        } catch (const RtError& e) {
            ResumeNext([&] { gDatabase->Rollback(); });
            MsgBox(ErrorLine(e), vbCritical, QStringLiteral("Error when importing from TAB delimited file"));
            return false;
        }
    };
    bool stopped = false;
    for (const QString& line : lines) {
        QStringList columns;
        try {
            if (!IsBlankLine(line)) {
                columns = tabline::SplitLine(line);
                if (!grouped) {
                    gDatabase->BeginTrans();
                    grouped = true;
                    sinceCommit.start();
                }
                ++m_lTabTried;
                bool added = false;
                ImportTabFields(columns, rsTitles, rs, m_bWarn, added);
                if (!added)
                    ++m_lTabFailed;
            }
        } catch (const std::exception&) {
            if (m_bWarn) {
                const QString title = columns.size() > tabline::ColTitle ? columns[tabline::ColTitle] : QString();
                MsgBox(QStringLiteral("The cd with title '") + title + QStringLiteral("' cannot be added and will be skipped."),
                       vbExclamation, QStringLiteral("Importing from ") + caption);
            }
        }
        if (grouped && sinceCommit.elapsed() >= kCommitMilliseconds && !commitGroup()) {
            stopped = true;
            break;
        }
        DoEvents();
    }
    if (!stopped && !commitGroup())
        stopped = true;
    ResumeNext([&] { rsTitles->Close(); });
    if (m_rsTabTracks)
        ResumeNext([&] { m_rsTabTracks->Close(); });
    m_rsTabTracks.reset();
    m_tabFields.reset();
    m_tabLookupIds.clear();
    if (stopped)
        return;

    if (m_bShowSummary)
        MsgBox(QStringLiteral("Tried to import ") + QString::number(m_lTabTried) + QStringLiteral(" title(s) from ") +
                   caption + QStringLiteral("\r\nOf those ") + QString::number(m_lTabFailed) +
                   QStringLiteral(" went wrong."),
               vbInformation);
}
