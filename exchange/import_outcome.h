#pragma once

#include "platform/runtime/error.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// What an import of one source gives back: the titles it tried, those that
// went wrong and why, and the values it had to cut to fit their columns.
namespace importing {

// A title that was not added.
struct ImportFailure {
    RtError error{0, QString()};
    QString title;         // as the source names it
    bool counted = true;   // counts as gone wrong; a line that could not even be read does not
};

struct ImportOutcome {
    int32_t tried = 0;
    int32_t failed = 0;
    int32_t cut = 0;   // values of the added titles cut to their column's length
    std::vector<ImportFailure> failures;
};

// Told of each title as it fails, before the import goes on.
using FailureHandler = std::function<void(const ImportFailure&)>;

// What the two CD players' imports are given: they add every disc as an
// audio title of its artist.
struct PlayerImportOptions {
    int32_t type = 0;        // the type and specific kind every title gets
    int32_t specific = 0;
    bool overwrite = false;  // a disc the catalogue holds rewrites its title
    // Each disc that went wrong, as it does.
    FailureHandler discFailed;
};

// The value cut to a column of size characters (0: no limit) where a
// character ends; cut counts the values that were longer.
QString CutToColumn(const QString& value, int size, int32_t& cut);

} // namespace importing
