#pragma once

#include "platform/dao/dao.h"
#include "platform/runtime/variant.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// The rows the CD-player imports write into the catalogue for a disc: its
// artist as a vendor of the audio platform and its title row.
namespace importing {

// The id of the vendor of platform 1 with this name (its last row), added
// when there is none; the CD-player sources add their artists themselves.
// Engine errors go to the caller.
int32_t AudioVendorId(dao::Database& catalogue, const QString& name);
// Today as the date value the title rows keep in created and modified.
Variant TodayValue();

// What a CD player's disc gives its title row on the audio platform.
struct DiscTitle {
    Variant name;
    int32_t vendor = 0;
    int32_t type = 0;
    int32_t specific = 0;
    Variant titleId;
    int32_t tracks = 0;   // the track rows the disc has
};
// Adds the disc's title row; returns its idcd.
int32_t AddDiscTitle(dao::Database& catalogue, const DiscTitle& disc);
// Rewrites the title row that holds the disc's TitleID and drops its track
// rows, for the caller to write again; returns its idcd (3021 when there is none).
int32_t OverwriteDiscTitle(dao::Database& catalogue, const DiscTitle& disc);

// The disc's title row and its tracks as one change: added or, when the
// catalogue refuses that and overwrite is set, written over the title that
// holds its TitleID. writeTracks writes the track rows of the idcd it is
// given. Nothing when the disc is stored, else the error of the last try.
std::optional<RtError> StoreDiscTitle(dao::Database& catalogue, const DiscTitle& disc, bool overwrite,
                                      const std::function<void(int32_t idcd)>& writeTracks);

} // namespace importing
