/*
 * Shortens text to its column's size, counting each one cut; size 0 never cuts.
 */
#include "exchange/import_outcome.h"

#include "platform/runtime/strings.h"

namespace importing {

QString CutToColumn(const QString& value, int size, int32_t& cut)
{
    if (size <= 0 || value.size() <= size)
        return value;
    ++cut;
    return CutToLength(value, size);
}

} // namespace importing
