/*
 * Makes text fit for an HTML page by replacing five markup characters with character references.
 */
#include "exchange/html_page.h"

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

} // namespace htmlpage
