#include "editors/title_editor.h"

#include "core/main_window.h"
#include "core/shared_state.h"
#include "editors/tracks_listing_editor.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/app_info.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/dialogs.h"
#include "platform/runtime/error.h"
#include "platform/runtime/strings.h"

namespace {

// A title holds at most this many track names (the track number is 8 bits).
constexpr int kMaxTracks = 255;

const QString kMissingChoice[7] = {
    QStringLiteral("You forgot to select a platform for the cd."),
    QStringLiteral("You forgot to enter option 'by'."),
    QStringLiteral("You forgot to select option 'type'."),
    QStringLiteral("You forgot to select a specific kind."),
    QStringLiteral("You must supply a mediatype."),
    QStringLiteral("Select a rating for this title."),
    QStringLiteral("Select the number of cd's."),
};

// The lines of a track text as the save stores them: every CR LF ends one
// (an empty line is a track as well), and a rest after the last one is the
// last line; a final CR LF adds no track.
QStringList TrackLines(const QString& text)
{
    QStringList lines;
    qsizetype p = 0;
    for (qsizetype q = text.indexOf(vbCrLf, p); q >= 0; q = text.indexOf(vbCrLf, p)) {
        lines << text.mid(p, q - p);
        p = q + 2;
    }
    if (p < text.size())
        lines << text.mid(p);
    return lines;
}

} // namespace

QString frmEdit::ChosenText(int16_t index)
{
    return Combo1(index).List(Combo1(index).ListIndex());
}

int32_t frmEdit::ChosenId(int16_t index)
{
    return Combo1(index).ItemData(Combo1(index).ListIndex());
}

// The current mode's text is written only when the track editor was used and
// holds a text for that mode (read from the catalogue or shown): closed by
// its title bar it holds none, and a mode never shown keeps what is stored.
bool frmEdit::TextToWrite(QString& text) const
{
    if (!cmdTracks.Enabled() || !m_bTracksOpened || !Forms::IsLoaded<frmTracksListing>())
        return false;
    return Forms::Get<frmTracksListing>().HeldText(cmdTracks.Caption() == ListingCaption, text);
}

bool frmEdit::TrackTextTooLong(const QString& text)
{
    const qsizetype lines = TrackLines(text).size();
    if (lines <= kMaxTracks)
        return false;
    MsgBox(QStringLiteral("You entered %1 tracks, but a cd-title can hold no more than %2 tracks. "
                          "Please remove some lines from the track list.")
               .arg(lines)
               .arg(kMaxTracks),
           vbOKOnly | vbInformation, Caption());
    return true;
}

bool frmEdit::CheckInput()
{
    bool refused = false;
    txtTitle.SetText(Trim(txtTitle.Text()));
    if (txtTitle.Text().isEmpty()) {
        MsgBox(QStringLiteral("You forgot to enter a title for the cd."), vbOKOnly | vbInformation, Caption());
        ResumeNext([this]() { txtTitle.SetFocus(); });
        refused = true;
    }
    for (int16_t i = 0; i < 7; ++i)
        if (Combo1(i).ListIndex() < 0) {
            refused = true;
            MsgBox(kMissingChoice[i], vbOKOnly | vbInformation, Caption());
        }
    QString text;
    if (!refused && cmdTracks.Caption() != ListingCaption && TextToWrite(text))
        refused = TrackTextTooLong(text);
    return !refused;
}

void frmEdit::cmdOK_Click()
{
    if (!CheckInput()) {
        // the release of the Enter that closed a message must not run OK again
        m_bIgnoreKeyUp = true;
        return;
    }
    SaveTitle();
}

// The title row, its tracks or listing and NumTracks are one change: a
// failure leaves the title as it was before the save.
void frmEdit::SaveTitle()
{
    SetMousePointer(vbHourglass);
    const int32_t idBefore = gCurrentTitleId;
    try {
        dao::RecordsetPtr rs;
        try {
            dao::Transaction change(*gDatabase);
            if (gEditingTitle) {
                rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = %1").arg(gCurrentTitleId),
                                              dao::dbOpenDynaset);
                rs->Edit();
            } else {
                rs = gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = 0"), dao::dbOpenDynaset);
                rs->AddNew();
            }
            const auto field = [&](const char* name) { return rs->Fields(QString::fromLatin1(name)); };
            field("nmcd") = Variant(txtTitle.Text());
            field("nrcds") = Variant(ChosenId(6));
            field("idvendor") = Variant(ChosenId(1));
            field("idplatform") = Variant(ChosenId(0));
            field("idtype") = Variant(ChosenId(2));
            field("idspecific") = Variant(ChosenId(3));
            field("idmediatype") = Variant(ChosenId(4));
            field("label") = Variant(Text2.Text());
            field("iddevicetype") = Variant(DefaultDeviceTypeId);
            field("rating") = Variant(ChosenId(5));
            // An edited title keeps the day it was added; one without gets the
            // day its label shows (today).
            if (!gEditingTitle || field("created").Value().isNull())
                field("created") = Variant(lblCreated.Caption());
            field("modified") = Variant(ShortDateText(Today()));
            field("memo") = Variant(Trim(Memo.Text()).isEmpty() ? NoValueMarker : Memo.Text());

            gCurrentTitleId = CLng(field("idcd").Value());
            rs->Update();

            QString text;
            if (TextToWrite(text)) {
                if (cmdTracks.Caption() != ListingCaption)
                    WriteTracks(text);
                else
                    WriteListing(text);
            }
            change.Commit();
        } catch (...) {
            // The title was not stored: the commands go on with the one before.
            gCurrentTitleId = idBefore;
            throw;
        }
        rs->Close();

        if (!gListChanged)
            UpdateListRow();
        if (gTitles)
            gTitles->Requery();
        Forms::Unload(*this);
    } catch (const RtError& e) {
        SetMousePointer(vbArrow);
        MsgBox(QString::number(e.number()) + QStringLiteral(": ") + e.description(), vbCritical, AppTitle());
    }
}

// One track row per line, numbered from 0; an empty line is stored as one
// space. Names go in as values, never as statement text.
void frmEdit::WriteTracks(const QString& text)
{
    const int32_t id = gCurrentTitleId;
    gDatabase->Execute(QStringLiteral("delete from tracks where idcd = %1").arg(id));
    int n = 0;
    if (!text.isEmpty()) {
        dao::RecordsetPtr tracks =
            gDatabase->OpenRecordset(QStringLiteral("select * from Tracks where idcd = %1").arg(id), dao::dbOpenDynaset);
        for (const QString& line : TrackLines(text)) {
            tracks->AddNew();
            tracks->Fields(QStringLiteral("idcd")) = Variant(id);
            tracks->Fields(QStringLiteral("TrackID")) = Variant(int16_t(n));
            tracks->Fields(QStringLiteral("TrackName")) =
                Variant(line.isEmpty() ? QStringLiteral(" ") : ::Left(line, gMaxLenTrackName));
            tracks->Update();
            ++n;
        }
        tracks->Close();
    }
    gDatabase->Execute(QStringLiteral("UPDATE title SET NumTracks = %1 WHERE idcd = %2").arg(n).arg(id));
}

// A cleared listing becomes a zero-length text.
void frmEdit::WriteListing(const QString& text)
{
    const int32_t id = gCurrentTitleId;
    if (text.isEmpty()) {
        gDatabase->Execute(QStringLiteral("UPDATE title set listing = '' where idcd = %1").arg(id));
        return;
    }
    dao::RecordsetPtr rs =
        gDatabase->OpenRecordset(QStringLiteral("select * from title where idcd = %1").arg(id), dao::dbOpenDynaset);
    rs->Edit();
    rs->Fields(QStringLiteral("listing")) = Variant(text);
    rs->Update();
    rs->Close();
}

// Brings the main list up to date without reloading it: a new row for an
// added title; for an edited one, new texts, or no row once the title no
// longer belongs to the listed folder.
void frmEdit::UpdateListRow()
{
    if (!Forms::IsLoaded<frmMain>())
        return;
    frmMain& main = Forms::Get<frmMain>();
    ListView& list = main.ListView1;
    const QString key = QStringLiteral("id%1").arg(gCurrentTitleId);
    const auto setColumns = [&](ListItem& row) {
        row.SetSubItems(1, ChosenText(1));
        row.SetSubItems(2, ChosenText(2));
        row.SetSubItems(3, ChosenText(3));
        row.SetSubItems(4, ChosenText(6));
        row.SetSubItems(5, ChosenText(4));
    };

    if (gAddingTitle) {
        const int32_t platform = ChosenId(0);
        ListItem& row = list.ListItems().Add(0, key, txtTitle.Text(), Variant(int32_t(0)),
                                             Variant(int32_t(platform <= BuiltInPlatformCount ? platform : 6)));
        setColumns(row);
        row.SetTag(QString::number(gCurrentTitleId));
        return;
    }

    bool left = false;
    if (const Node* folder = main.TV1.SelectedItem()) {
        const QString k = folder->Key();
        if (k != QLatin1String("root") && k != QLatin1String("search") && folder->Parent()) {
            const QString parentKey = folder->Parent()->Key();
            if (parentKey != QLatin1String("root"))
                left = ChosenId(2) != Val(Right(k, int(k.length() - parentKey.length() - 3)));
            else
                left = ChosenId(0) != Val(Mid(k, 4));
        }
    }
    if (left) {
        if (ListItem* selected = list.SelectedItem())
            list.ListItems().Remove(selected->Index());
        return;
    }
    if (ListItem* row = list.ListItems().Find(key)) {
        row->SetText(txtTitle.Text());
        setColumns(*row);
    }
}
