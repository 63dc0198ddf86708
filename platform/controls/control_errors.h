#pragma once

#include <QString>

// The errors the common controls raise, with their own numbers and texts.
namespace ctlerr {
constexpr int InvalidPropertyValue = 380;
constexpr int IndexOutOfBounds = 35600;
constexpr int ElementNotFound = 35601;
constexpr int KeyNotUnique = 35602;
constexpr int InvalidKey = 35603;

[[noreturn]] void Fail(int number, const QString& source);
// A key may be empty (no key) but not a number: numbers are indexes.
void CheckKey(const QString& key, const QString& source);
}
