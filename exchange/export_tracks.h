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
    // A name stored as text: its UTF-8, valid while the ExportTracks that
    // read it lives. A name stored otherwise (or Null) is value instead.
    const char* utf8 = "";
    int bytes = 0;
    const Variant* value = nullptr;

    // The name as the catalogue gives it.
    Variant name() const;
};

class ExportTracks {
public:
    ExportTracks() = default;
    ExportTracks(ExportTracks&&) = default;
    ExportTracks& operator=(ExportTracks&&) = default;
    // the tracks point into their own store
    ExportTracks(const ExportTracks&) = delete;
    ExportTracks& operator=(const ExportTracks&) = delete;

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
    std::vector<char> text_;     // the names stored as text, one after the other
    std::vector<Variant> others_;
};
