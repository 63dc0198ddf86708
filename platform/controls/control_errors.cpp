#include "platform/controls/control_errors.h"

#include "platform/runtime/error.h"

namespace ctlerr {

void Fail(int number, const QString& source)
{
    QString text;
    switch (number) {
    case InvalidPropertyValue: text = QStringLiteral("Invalid property value"); break;
    case IndexOutOfBounds: text = QStringLiteral("Index out of bounds"); break;
    case ElementNotFound: text = QStringLiteral("Element not found"); break;
    case KeyNotUnique: text = QStringLiteral("Key is not unique in collection"); break;
    case InvalidKey: text = QStringLiteral("Invalid key"); break;
    default: break;
    }
    ::Raise(number, source, text);
}

void CheckKey(const QString& key, const QString& source)
{
    if (key.isEmpty())
        return;
    bool numeric = false;
    key.trimmed().toDouble(&numeric);
    if (numeric)
        Fail(InvalidKey, source);
}

} // namespace ctlerr
