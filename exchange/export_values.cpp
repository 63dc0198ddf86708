/*
 * Keeps the stored marker for "no value" out of the exports by comparing a value's text with
 * NoValueMarker.
 */
#include "exchange/export_values.h"

#include "core/shared_state.h"

QString ExportText(const Variant& value)
{
    const QString text = value.toString();
    return text == NoValueMarker ? QString() : text;
}

bool HasExportValue(const Variant& value)
{
    if (value.isNull() || value.isEmpty())
        return false;
    return !(value.isText() && value.toString() == NoValueMarker);
}
