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

namespace {

// A number begins with a sign, a digit or a point, or is "inf" or "nan":
// a key that begins with any other letter is no number, whatever follows.
bool beginsAsWord(const QString& key)
{
    qsizetype i = 0;
    while (i < key.size() && key[i].isSpace())
        ++i;
    if (i >= key.size())
        return false;
    const char16_t c = key[i].toLower().unicode();
    if (c > 0x7f || c < 'a' || c > 'z')
        return false;
    const char16_t next = i + 1 < key.size() ? key[i + 1].toLower().unicode() : u'\0';
    return !((c == 'i' && next == 'n') || (c == 'n' && next == 'a'));
}

} // namespace

void CheckKey(const QString& key, const QString& source)
{
    if (key.isEmpty() || beginsAsWord(key))
        return;
    bool numeric = false;
    key.trimmed().toDouble(&numeric);
    if (numeric)
        Fail(InvalidKey, source);
}

} // namespace ctlerr
