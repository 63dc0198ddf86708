#pragma once

#include <QString>

#include <cstdint>

// Number values read from the files the imports take titles from.
namespace importing {

// A decimal integer, optionally with a leading minus, within [lowest,
// highest]: anything else (blanks, a fraction, "&H10", a plus sign) raises
// 13, a number outside the range raises 6.
int32_t StrictInteger(const QString& text, int32_t lowest, int32_t highest);

}  // namespace importing
