#pragma once

#include <QString>

class Variant;

// Format with the patterns the program uses:
// - number pictures: "0" a digit always shown, "#" a digit shown only when
//   needed, "." the system's decimal separator, "%" multiplies by 100; text
//   before and after the digits is kept. Rounds halves away from zero.
// - "Short Date", "Long Date";
// - "" or "General Number": the number as text.
// Null gives ""; text that is a number is formatted as that number, other
// text is returned unchanged.
QString Format(const Variant& value, const QString& pattern = {});
QString Format(double value, const QString& pattern);
