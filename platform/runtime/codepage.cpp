#include "platform/runtime/codepage.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F. The five bytes it
// leaves undefined map to the control characters of the same value, as the
// system's own conversion does, so they survive a round trip.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString& current()
{
    static QString cp = QStringLiteral("Windows-1252");
    return cp;
}

bool isCp1252(const QString& name)
{
    const QString n = name.trimmed().toLower();
    return n.isEmpty() || n == QLatin1String("windows-1252") || n == QLatin1String("cp1252")
        || n == QLatin1String("1252");
}

QByteArray encode1252(const QString& text, bool& replaced)
{
    static const QHash<char16_t, char> high = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 32; ++i)
            h.insert(kCp1252High[i], char(0x80 + i));
        return h;
    }();
    // Never more bytes than UTF-16 units: written in place, cut to length.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* to = out.data();
    const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // Most text is plain ASCII: one pass without branches (which the compiler
    // can widen) copies it; only a text with other characters is walked again.
    char16_t wide = 0;
    for (qsizetype i = 0; i < size; ++i) {
        wide |= from[i];
        to[i] = char(from[i]);
    }
    if (wide < 0x80)
        return out;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = from[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            *to++ = char(c);
            continue;
        }
        auto it = high.constFind(c);
        if (it != high.constEnd()) {
            *to++ = *it;
            continue;
        }
        // One '?' for a character, also when it takes two UTF-16 units.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(from[i + 1]))
            ++i;
        *to++ = '?';
        replaced = true;
    }
    out.truncate(to - out.constData());
    return out;
}

QString decode1252(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        out += (u >= 0x80 && u < 0xA0) ? QChar(kCp1252High[u - 0x80]) : QChar(u);
    }
    return out;
}

QString effective(const QString& codePage)
{
    return codePage.isEmpty() ? current() : codePage;
}

} // namespace

QString CurrentCodePage() { return current(); }

void SetCurrentCodePage(const QString& codePage)
{
    current() = codePage.isEmpty() ? QStringLiteral("Windows-1252") : codePage;
}

QByteArray EncodeAnsi(const QString& text, const QString& codePage)
{
    bool replaced = false;
    return EncodeAnsi(text, codePage, replaced);
}

QByteArray EncodeAnsi(const QString& text, const QString& codePage, bool& replaced)
{
    const QString cp = effective(codePage);
    if (!isCp1252(cp)) {
        QStringEncoder encoder(cp.toLatin1().constData());
        if (encoder.isValid()) {
            QByteArray bytes = encoder.encode(text);
            if (encoder.hasError())
                replaced = true;
            return bytes;
        }
    }
    return encode1252(text, replaced);
}

QString DecodeAnsi(const QByteArray& bytes, const QString& codePage)
{
    const QString cp = effective(codePage);
    if (!isCp1252(cp)) {
        QStringDecoder decoder(cp.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return decode1252(bytes);
}
