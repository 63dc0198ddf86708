#include "exchange/html_page.h"

#include "platform/runtime/codepage.h"

#include <QList>

namespace htmlpage {

QString Escaped(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size()) {
        const char16_t c = text[first].unicode();
        if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'')
            break;
        ++first;
    }
    // Text without markup characters goes back as it came, with no new string built.
    if (first == text.size())
        return text;
    QString out = text.first(first);
    out.reserve(text.size() + 8);
    // Starts at the first markup character: for R&B, out already holds R and the loop appends the
    // rest.
    for (const QChar c : QStringView(text).sliced(first)) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#39;"); break;
        default: out += c; break;
        }
    }
    return out;
}

QString Head(const QString& codePage)
{
    // The name as a browser knows it: a bare number is a Windows code page.
    QString name = codePage.trimmed();
    bool number = false;
    name.toInt(&number);
    if (number)
        name = QStringLiteral("windows-") + name;
    QString head = kHead;
    head.insert(head.lastIndexOf(QLatin1String("</head>")),
                QStringLiteral("<meta charset=\"") + Escaped(name) + QStringLiteral("\">"));
    return head;
}

QString Escaped(const QString& text, const QString& codePage)
{
    QString escaped = Escaped(text);
    // Plain ASCII, what most values are, is in every code page.
    char16_t wide = 0;
    for (const QChar c : escaped)
        wide |= c.unicode();
    if (wide < 0x80)
        return escaped;
    bool replaced = false;
    EncodeAnsi(escaped, codePage, replaced);
    if (!replaced)
        return escaped;
    QString out;
    out.reserve(escaped.size() + 16);
    for (qsizetype i = 0; i < escaped.size();) {
        const bool pair = escaped[i].isHighSurrogate() && i + 1 < escaped.size() && escaped[i + 1].isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const QStringView one = QStringView(escaped).sliced(i, units);
        bool lacking = false;
        EncodeAnsi(one.toString(), codePage, lacking);
        if (lacking)
            out += QStringLiteral("&#x") + QString::number(one.toUcs4().value(0), 16).toUpper() + QLatin1Char(';');
        else
            out += one;
        i += units;
    }
    return out;
}

} // namespace htmlpage
