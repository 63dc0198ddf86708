#pragma once

#include "platform/dao/dao.h"
#include "platform/runtime/variant.h"

#include <QStringList>

#include <cstdint>
#include <span>
#include <vector>

// The track rows of the titles an export writes, read in one pass ordered by
// title and TrackID rather than one recordset per title.
struct ExportTrack {
    int32_t trackId = 0;
    Variant name;
};

class ExportTracks {
public:
    // Reads the tracks of the titles in ids (any order, repeats allowed).
    void Load(dao::Database& db, std::vector<int32_t> ids);
    // A title's tracks in TrackID order; none for a title not loaded.
    std::span<const ExportTrack> Of(int32_t idcd) const;
    // Their names as the text exports write them.
    QStringList NamesOf(int32_t idcd) const;

private:
    struct Range {
        int32_t idcd;
        uint32_t begin;
        uint32_t end;
    };
    std::vector<ExportTrack> tracks_;
    std::vector<Range> ranges_;  // ascending idcd
};
