#pragma once

#include "exchange/import_outcome.h"
#include "platform/dao/dao.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// The TAB-delimited title file read into the catalogue: the title of each
// line with its lookup entries (found, or added through the maintenance
// routines) and its track rows.
namespace importing {

struct TabImportOptions {
    // Each line that failed, as it fails.
    FailureHandler lineFailed;
    // After every line, blank or not: the caller lets the program's events run here.
    std::function<void()> afterLine;
};

struct TabImportOutcome : ImportOutcome {
    // The file or the catalogue's title set could not be opened, or the
    // lines read could not be kept: the import ended there.
    std::optional<RtError> stopped;
};

// The title of one line at a time; the lookup ids found or added are kept
// for the lines that follow.
class TabLineImporter {
public:
    // Opens the title set to append to; engine errors go to the caller.
    explicit TabLineImporter(dao::Database& catalogue);
    ~TabLineImporter();
    TabLineImporter(const TabLineImporter&) = delete;
    TabLineImporter& operator=(const TabLineImporter&) = delete;

    // Adds the title of a line's columns with its tracks, as one change;
    // false, with the reason in failure, when nothing of it was kept
    // (lookup entries it added stay).
    bool add(const QStringList& columns, ImportFailure& failure);
    // The values of the titles added so far that were cut to fit their column.
    int32_t cut() const;
    // Releases the sets; done by the destructor too.
    void close();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Reads the file (UTF-8 when it begins with the UTF-8 byte-order mark, else
// the code page) and adds the title of every line that is not blank.
TabImportOutcome ImportTabFile(const QString& path, dao::Database& catalogue, const TabImportOptions& options);

} // namespace importing
