/*
 * Reads a text digit by digit into a bounded whole number, and reports a range error only after
 * the whole text has proved to be digits.
 */
#include "exchange/import_numbers.h"

#include "platform/runtime/error.h"

namespace importing {

int32_t StrictInteger(const QString& text, int32_t lowest, int32_t highest)
{
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype first = negative ? 1 : 0;
    if (text.size() == first)
        Raise(rterr::TypeMismatch);
    int64_t value = 0;
    bool tooBig = false;
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            Raise(rterr::TypeMismatch);
        // Past 2^40 digits are still checked but no longer added, so value stays far below the
        // int64_t limit.
        if (!tooBig) {
            value = value * 10 + (c - u'0');
            tooBig = value > int64_t(1) << 40;
        }
    }
    if (negative)
        value = -value;
    if (tooBig || value < lowest || value > highest)
        Raise(rterr::Overflow);
    return int32_t(value);
}

}  // namespace importing
