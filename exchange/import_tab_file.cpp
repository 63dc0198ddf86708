#include "exchange/import_tab_file.h"

#include "core/shared_state.h"
#include "exchange/disc_titles.h"
#include "exchange/import_numbers.h"
#include "exchange/name_lookups.h"
#include "exchange/tab_line.h"
#include "platform/dao/dao_errors.h"
#include "platform/dao/transaction.h"
#include "platform/runtime/strings.h"
#include "platform/sys/files.h"

#include <QElapsedTimer>
#include <QHash>

#include <memory>
#include <utility>
#include <vector>

namespace importing {

namespace {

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
        return text.isEmpty() ? empty : StrictInteger(text, lowest, highest);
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
    explicit FieldsByName(dao::RecordsetPtr rs) : rs_(std::move(rs)) {}

    dao::Field& get(const char* name)
    {
        // Every line asks in the same order: the one after the last is the likely one.
        if (next_ < fields_.size() && fields_[next_]->name == name)
            return fields_[next_++]->field;
        for (size_t i = 0; i < fields_.size(); ++i)
            if (fields_[i]->name == name) {
                next_ = i + 1;
                return fields_[i]->field;
            }
        fields_.push_back(std::make_unique<Named>(Named{name, rs_->Fields(QString::fromLatin1(name))}));
        next_ = fields_.size();
        return fields_.back()->field;
    }

private:
    struct Named {
        const char* name;
        dao::Field field;
    };
    dao::RecordsetPtr rs_;
    std::vector<std::unique_ptr<Named>> fields_;   // each stays in place as the list grows
    size_t next_ = 0;
};

// A name the import looked up: its kind, its parent's id and the name.
struct LookupKey {
    LookupKind kind = LookupKind::Platform;
    int32_t parent = 0;
    QString name;
    bool operator==(const LookupKey& o) const { return kind == o.kind && parent == o.parent && name == o.name; }
};

size_t qHash(const LookupKey& k, size_t seed = 0)
{
    return qHashMulti(seed, int(k.kind), k.parent, k.name);
}

RtError AsRtError(const std::exception& ex)
{
    if (const auto* rt = dynamic_cast<const RtError*>(&ex))
        return *rt;
    return RtError(rterr::ApplicationDefined, ErrorText(rterr::ApplicationDefined));
}

} // namespace

struct TabLineImporter::State {
    dao::Database& catalogue;
    dao::RecordsetPtr titles;
    FieldsByName titleFields;
    // The track rows of every line, appended to once the first line has tracks.
    dao::RecordsetPtr tracks;
    std::unique_ptr<FieldsByName> trackFields;
    // The lookup ids found or added, by kind, parent and name.
    QHash<LookupKey, int32_t> lookupIds;
    int32_t cut = 0;

    State(dao::Database& db, dao::RecordsetPtr rs) : catalogue(db), titles(rs), titleFields(rs) {}

    // Each name is looked up once per file: the ids found or added are kept
    // for the lines that follow. An empty name is never kept, so that every
    // line without it asks again.
    int32_t lookUp(LookupKind kind, int32_t parent, const QString& name, int32_t& lineCut)
    {
        // Cut as the maintenance routine would refuse it, then stored trimmed.
        const QString trimmed = Trim(CutToColumn(Trim(name), NameColumnSize(kind), lineCut));
        const LookupKey key{kind, parent, trimmed};
        if (!trimmed.isEmpty())
            if (const auto it = lookupIds.constFind(key); it != lookupIds.constEnd())
                return *it;
        const int32_t id = FindOrAdd(catalogue, kind, parent, trimmed, true);
        if (id != 0 && !trimmed.isEmpty())
            lookupIds.insert(key, id);
        return id;
    }
};

TabLineImporter::TabLineImporter(dao::Database& catalogue)
{
    dao::RecordsetPtr titles =
        catalogue.OpenRecordset(QStringLiteral("select * from title where idcd = 0"), dao::dbOpenDynaset);
    state_ = std::make_unique<State>(catalogue, titles);
}

TabLineImporter::~TabLineImporter()
{
    close();
}

int32_t TabLineImporter::cut() const
{
    return state_ ? state_->cut : 0;
}

void TabLineImporter::close()
{
    if (!state_)
        return;
    ResumeNext([&] { state_->titles->Close(); });
    if (state_->tracks)
        ResumeNext([&] { state_->tracks->Close(); });
    state_.reset();
}

bool TabLineImporter::add(const QStringList& columns, ImportFailure& failure)
{
    State& s = *state_;
    try {
        TabTitle t = ReadColumns(columns);

        int32_t lineCut = 0;
        const int32_t idPlatform = s.lookUp(LookupKind::Platform, 0, t.platform, lineCut);
        const int32_t idType = s.lookUp(LookupKind::Type, idPlatform, t.type, lineCut);
        const int32_t idSpecific = s.lookUp(LookupKind::Specific, idType, t.specific, lineCut);
        const int32_t idVendor = s.lookUp(LookupKind::Vendor, idPlatform, t.vendor, lineCut);
        const int32_t idMediatype = s.lookUp(LookupKind::Mediatype, DefaultDeviceTypeId, t.mediatype, lineCut);
        // A title without one of its entries would be in no folder, no search and no export.
        if (idPlatform == 0 || idType == 0 || idSpecific == 0 || idVendor == 0 || idMediatype == 0)
            throw RtError(dao::err::RelatedRecordRequired, dao::ErrorText(dao::err::RelatedRecordRequired));

        // The title and its tracks go in together or not at all; the
        // lookup entries added above stay.
        dao::Transaction change(s.catalogue);
        const auto field = [&](const char* name) -> dao::Field& { return s.titleFields.get(name); };
        s.titles->AddNew();
        const int32_t idcd = field("idcd").Value().toLong();
        field("nmcd") = Variant(CutToColumn(t.title, field("nmcd").Size(), lineCut));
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
        field("label") = Variant(CutToColumn(t.label, field("label").Size(), lineCut));
        field("listing") = Variant(t.listing);
        field("memo") = Variant(t.memo);
        const Variant today = TodayValue();
        field("created") = today;
        field("modified") = field("created");
        s.titles->Update();

        if (t.numTracks > t.trackNames.size())
            Raise(rterr::SubscriptOutOfRange);
        if (t.numTracks > 0) {
            // One set for every line's track rows: it only appends.
            if (!s.tracks) {
                s.tracks = s.catalogue.OpenRecordset(QStringLiteral("SELECT * FROM Tracks WHERE idcd = 0"),
                                                     dao::dbOpenDynaset);
                s.trackFields = std::make_unique<FieldsByName>(s.tracks);
            }
            FieldsByName& tf = *s.trackFields;
            const int nameSize = tf.get("TrackName").Size();
            for (int n = 0; n < t.numTracks; ++n) {
                s.tracks->AddNew();
                tf.get("idcd") = Variant(idcd);
                tf.get("TrackID") = Variant(int16_t(n));
                tf.get("TrackName") = Variant(CutToColumn(t.trackNames[n], nameSize, lineCut));
                s.tracks->Update();
            }
        }
        change.Commit();
        s.cut += lineCut;
        return true;
    } catch (const std::exception& ex) {
        failure.error = AsRtError(ex);
        failure.title = columns.size() > tabline::ColTitle ? columns[tabline::ColTitle] : QString();
        failure.counted = true;
        // Nothing half-written stays: the change is rolled back, and no row is left pending.
        ResumeNext([&] {
            if (s.titles->EditMode() != dao::dbEditNone)
                s.titles->CancelUpdate();
        });
        ResumeNext([&] {
            if (s.tracks && s.tracks->IsOpen() && s.tracks->EditMode() != dao::dbEditNone)
                s.tracks->CancelUpdate();
        });
        return false;
    }
}

TabImportOutcome ImportTabFile(const QString& path, dao::Database& catalogue, const TabImportOptions& options)
{
    TabImportOutcome outcome;
    std::unique_ptr<TabLineImporter> importer;
    QStringList lines;
    try {
        importer = std::make_unique<TabLineImporter>(catalogue);
        lines = ReadMarkedTextLines(path);
    } catch (const std::exception& ex) {
        outcome.stopped = AsRtError(ex);
        return outcome;
    }

    const auto report = [&](const ImportFailure& failure) {
        outcome.failures.push_back(failure);
        if (options.lineFailed)
            options.lineFailed(failure);
    };
    // The lines go in in groups: each line on its own inside the group, the
    // group committed every kCommitMilliseconds and at the end.
    std::optional<dao::Transaction> group;
    QElapsedTimer sinceCommit;
    const auto commitGroup = [&]() -> bool {
        if (!group)
            return true;
        try {
            group->Commit();
            group.reset();
            return true;
        } catch (const std::exception& ex) {
            outcome.stopped = AsRtError(ex);
            group.reset();   // rolls the group back
            return false;
        }
    };
    bool stopped = false;
    // Made once: a line that fails sets every part of it before it is reported.
    ImportFailure failure;
    for (const QString& line : lines) {
        QStringList columns;
        try {
            if (!IsBlankLine(line)) {
                columns = tabline::SplitLine(line);
                if (!group) {
                    group.emplace(catalogue);
                    sinceCommit.start();
                }
                ++outcome.tried;
                if (!importer->add(columns, failure)) {
                    ++outcome.failed;
                    report(failure);
                }
            }
        } catch (const std::exception& ex) {
            ImportFailure unread;
            unread.error = AsRtError(ex);
            unread.title = columns.size() > tabline::ColTitle ? columns[tabline::ColTitle] : QString();
            unread.counted = false;
            report(unread);
        }
        if (group && sinceCommit.elapsed() >= kCommitMilliseconds && !commitGroup()) {
            stopped = true;
            break;
        }
        if (options.afterLine)
            options.afterLine();
    }
    if (!stopped)
        commitGroup();
    outcome.cut = importer->cut();
    importer->close();
    return outcome;
}

} // namespace importing
