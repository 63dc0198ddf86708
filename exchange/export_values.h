#pragma once

#include "platform/runtime/variant.h"

#include <QString>

// What the text exports write for a stored text: Null and the empty-text
// marker give "", anything else its text.
QString ExportText(const Variant& value);
// Whether a value holds something: not Null, not Empty, not the marker.
bool HasExportValue(const Variant& value);
