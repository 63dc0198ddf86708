/*
 * Turns the help text into a list of topics and answers questions about them. parse() walks the
 * lines once, collecting raw bodies; load() wraps it for a file. Link markup stays in the body
 * until html() or plainText() converts it, both through the same pattern. Topics are known
 * elsewhere by their position in the list, which is what indexOf(), index() and search() return,
 * so the list must not be reordered while such numbers are in use.
 */
#include "platform/sys/help_file.h"

#include <QFile>
#include <QMap>
#include <QRegularExpression>

namespace {

const QRegularExpression& linkPattern()
{
    // Capture 1 is the topic id; capture 2 is the text after the bar and is empty for a plain
    // [[id]].
    static const QRegularExpression re(QStringLiteral("\\[\\[([A-Za-z0-9_.-]+)(?:\\|([^\\]]*))?\\]\\]"));
    return re;
}

// Escapes the text between links and the labels piece by piece, because escaping the finished
// string would also escape the anchors. The id needs no escaping: the pattern admits only letters,
// digits, '_', '.' and '-'.
QString inlineHtml(const QString& text)
{
    QString out;
    qsizetype at = 0;
    auto it = linkPattern().globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at).toHtmlEscaped();
        const QString label = m.captured(2).isEmpty() ? m.captured(1) : m.captured(2);
        out += QStringLiteral("<a href=\"topic:%1\">%2</a>").arg(m.captured(1), label.toHtmlEscaped());
        at = m.capturedEnd();
    }
    return out + text.mid(at).toHtmlEscaped();
}

} // namespace

QString HelpTopic::html() const
{
    QString out = QStringLiteral("<h2>%1</h2>\n").arg(title.toHtmlEscaped());
    QString paragraph;
    bool inList = false;
    // Writes out the paragraph gathered so far, if there is one. It has to run before a list item
    // is added and after the last line, or the text would come out of order or be lost.
    auto flush = [&] {
        if (!paragraph.isEmpty())
            out += QStringLiteral("<p>%1</p>\n").arg(inlineHtml(paragraph));
        paragraph.clear();
    };
    for (const QString& raw : body.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("- "))) {
            flush();
            if (!inList)
                out += QStringLiteral("<ul>\n");
            inList = true;
            out += QStringLiteral("<li>%1</li>\n").arg(inlineHtml(line.mid(2)));
            continue;
        }
        if (inList && (line.isEmpty() || !raw.startsWith(QLatin1Char(' ')))) {
            out += QStringLiteral("</ul>\n");
            inList = false;
        }
        if (line.isEmpty())
            flush();
        else
            paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line;
    }
    flush();
    if (inList)
        out += QStringLiteral("</ul>\n");
    return out;
}

QString HelpTopic::plainText() const
{
    QString text = body;
    // The id is kept behind the label, so [[folder-tree|the folder tree]] becomes "the folder tree
    // folder-tree" and a search finds either.
    text.replace(linkPattern(), QStringLiteral("\\2 \\1"));
    return title + QLatin1Char('\n') + keywords.join(QLatin1Char(' ')) + QLatin1Char('\n') + text;
}

HelpDocument HelpDocument::parse(const QString& text)
{
    HelpDocument doc;
    QString chapter;
    HelpTopic* current = nullptr;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString l = line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line;
        if (l.startsWith(QLatin1Char('#')))
            continue;
        // The title is taken only while no topic is open; later such lines are body text.
        if (!current && doc.title.isEmpty() && l.startsWith(QLatin1String("Title:"))) {
            doc.title = l.mid(6).trimmed();
        } else if (l.startsWith(QLatin1String("@chapter "))) {
            chapter = l.mid(9).trimmed();
            // Until the next @topic line there is no topic to add to, so text directly under a
            // chapter line is dropped.
            current = nullptr;
        } else if (l.startsWith(QLatin1String("@topic "))) {
            const QString rest = l.mid(7).trimmed();
            const qsizetype blank = rest.indexOf(QLatin1Char(' '));
            HelpTopic t;
            // "main-window The main window" gives the id "main-window" and the title "The main
            // window"; a lone id serves as its own title.
            t.id = blank < 0 ? rest : rest.left(blank);
            t.title = blank < 0 ? rest : rest.mid(blank + 1).trimmed();
            t.chapter = chapter;
            doc.topics.append(t);
            // Appending can move the list's elements, so the pointer is taken afresh after each
            // append.
            current = &doc.topics.last();
        } else if (current && l.startsWith(QLatin1String("@keywords "))) {
            for (const QString& k : l.mid(10).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                if (!k.trimmed().isEmpty())
                    current->keywords << k.trimmed();
        } else if (current) {
            current->body += l + QLatin1Char('\n');
        }
    }
    for (HelpTopic& t : doc.topics)
        t.body = t.body.trimmed();
    if (doc.title.isEmpty())
        doc.title = QStringLiteral("Help");
    return doc;
}

std::optional<HelpDocument> HelpDocument::load(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    HelpDocument doc = parse(QString::fromUtf8(f.readAll()));
    if (doc.topics.isEmpty())
        return std::nullopt;
    return doc;
}

int HelpDocument::indexOf(const QString& topicId) const
{
    for (int i = 0; i < topics.size(); ++i)
        if (topics[i].id == topicId)
            return i;
    return -1;
}

QStringList HelpDocument::chapters() const
{
    QStringList out;
    // Topics that come before the first @chapter line contribute an empty name.
    for (const HelpTopic& t : topics)
        if (!out.contains(t.chapter))
            out << t.chapter;
    return out;
}

QList<QPair<QString, QList<int>>> HelpDocument::index() const
{
    // The lower-case key merges spellings and gives the order; the entry shows the spelling met
    // first.
    QMap<QString, QPair<QString, QList<int>>> byKey;
    for (int i = 0; i < topics.size(); ++i)
        for (const QString& k : topics[i].keywords) {
            auto& entry = byKey[k.toLower()];
            if (entry.first.isEmpty())
                entry.first = k;
            // A topic that names the keyword twice, say as "Window" and "window", is listed once.
            if (!entry.second.contains(i))
                entry.second << i;
        }
    return byKey.values();
}

QList<int> HelpDocument::search(const QString& words) const
{
    const QStringList wanted = words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    if (wanted.isEmpty())
        return {};
    QList<int> inTitle, elsewhere;
    for (int i = 0; i < topics.size(); ++i) {
        const QString text = topics[i].plainText();
        bool all = true, titled = false;
        for (const QString& w : wanted) {
            if (!text.contains(w, Qt::CaseInsensitive)) {
                all = false;
                break;
            }
            titled = titled || topics[i].title.contains(w, Qt::CaseInsensitive);
        }
        // One wanted word in the title is enough for the first group; within each group the file's
        // order is kept.
        if (all)
            (titled ? inTitle : elsewhere) << i;
    }
    return inTitle + elsewhere;
}
