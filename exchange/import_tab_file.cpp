#include "exchange/import_window.h"

#include "core/shared_state.h"
#include "exchange/tab_line.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/events.h"
#include "platform/sys/files.h"

namespace {

constexpr int32_t kOpenFlags = 6148;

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
    int16_t rating = 0;
    QString listing;
    int32_t titleId = 0;
    uint8_t numTracks = 0;
    QString memo;
    QStringList trackNames;
    uint8_t nrcds = 1;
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
    t.rating = col(ColRating).isEmpty() ? int16_t(0) : CInt(Variant(col(ColRating)));
    t.listing = textOrMarker(col(ColListing));
    t.titleId = col(ColTitleId).isEmpty() ? 0 : CLng(Variant(col(ColTitleId)));
    t.numTracks = col(ColNumTracks).isEmpty() ? uint8_t(0) : CByte(Variant(col(ColNumTracks)));
    t.memo = textOrMarker(col(ColMemo));
    t.trackNames = SplitTrackNames(col(ColTrackNames));
    t.nrcds = col(ColNrCds).isEmpty() ? uint8_t(1) : CByte(Variant(col(ColNrCds)));
    return t;
}

} // namespace

void frmImport::ImportTabFields(const QStringList& sFields, dao::RecordsetPtr& rsTitles, dao::RecordsetPtr& rs,
                                bool bWarn, bool& bResult)
{
    bResult = false;
    int32_t idcd = 0;
    bool haveId = false;
    try {
        const TabTitle t = ReadColumns(sFields);

        int32_t idPlatform = 0, idType = 0, idSpecific = 0, idVendor = 0, idMediatype = 0;
        FindOrAddPlatform(rs, t.platform, true, idPlatform);
        FindOrAddType(rs, t.type, idPlatform, true, idType);
        FindOrAddSpecific(rs, t.specific, idType, true, idSpecific);
        FindOrAddVendor(rs, t.vendor, idPlatform, true, idVendor);
        FindOrAddMediatype(rs, t.mediatype, DefaultDeviceTypeId, true, idMediatype);

        rsTitles->AddNew();
        idcd = rsTitles->Fields(QStringLiteral("idcd")).Value().toLong();
        haveId = true;
        const auto field = [&](const char* name) { return rsTitles->Fields(QString::fromLatin1(name)); };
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
        const QString today = importing::TodayText();
        field("created") = Variant(today);
        field("modified") = field("created");
        rsTitles->Update();

        if (t.numTracks > 0) {
            rs = gDatabase->OpenRecordset(QStringLiteral("SELECT * FROM Tracks WHERE idcd = %1").arg(idcd),
                                          dao::dbOpenDynaset);
            for (int n = 0; n < t.numTracks; ++n) {
                if (n >= t.trackNames.size())
                    Raise(rterr::SubscriptOutOfRange);
                rs->AddNew();
                rs->Fields(QStringLiteral("idcd")) = Variant(idcd);
                rs->Fields(QStringLiteral("TrackID")) = Variant(int16_t(n));
                rs->Fields(QStringLiteral("TrackName")) = Variant(t.trackNames[n]);
                rs->Update();
            }
        }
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
            if (rs && rs->IsOpen() && rs->EditMode() != dao::dbEditNone)
                rs->CancelUpdate();
        });
        if (haveId)
            importing::RemoveTitle(idcd);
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
    for (const QString& line : lines) {
        QStringList columns;
        try {
            if (!IsBlankLine(line)) {
                columns = tabline::SplitLine(line);
                ++m_lTabTried;
                bool added = false;
                // A line's title and its tracks are stored together or not at all.
                gDatabase->BeginTrans();
                try {
                    ImportTabFields(columns, rsTitles, rs, m_bWarn, added);
                } catch (...) {
                    ResumeNext([] { gDatabase->CommitTrans(); });
                    throw;
                }
                gDatabase->CommitTrans();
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
        DoEvents();
    }
    ResumeNext([&] { rsTitles->Close(); });

    if (m_bShowSummary)
        MsgBox(QStringLiteral("Tried to import ") + QString::number(m_lTabTried) + QStringLiteral(" title(s) from ") +
                   caption + QStringLiteral("\r\nOf those ") + QString::number(m_lTabFailed) +
                   QStringLiteral(" went wrong."),
               vbInformation);
}
