#include "platform/sys/ini.h"

#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/settings.h"

#include <QFile>
#include <QSaveFile>

namespace {

struct Line {
    qsizetype begin;
    qsizetype end;    // before the line end
    qsizetype next;   // after the line end
};

// Accepts CR LF, a lone CR and a lone LF as line ends. "a\r\nb" gives {0, 1, 3} and {3, 4, 4}; a
// line end at the very end of the file adds no empty line after it.
QList<Line> splitLines(const QByteArray& bytes)
{
    QList<Line> lines;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        const qsizetype end = i;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        lines.append({begin, end, i + 1});
        begin = i + 1;
    }
    if (begin < bytes.size())
        lines.append({begin, bytes.size(), bytes.size()});
    return lines;
}

QByteArray trimmed(const QByteArray& b)
{
    qsizetype s = 0, e = b.size();
    while (s < e && (b[s] == ' ' || b[s] == '\t'))
        ++s;
    while (e > s && (b[e - 1] == ' ' || b[e - 1] == '\t'))
        --e;
    return b.mid(s, e - s);
}

// The INI text as lines with their meaning.
class IniText {
public:
    // bytes_ is declared before lines_ and so is initialised first; swapping the two members would
    // split an array not yet set.
    explicit IniText(QByteArray bytes) : bytes_(std::move(bytes)), lines_(splitLines(bytes_)) {}

    const QByteArray& bytes() const { return bytes_; }
    const QList<Line>& lines() const { return lines_; }

    QByteArray content(int i) const { return bytes_.mid(lines_[i].begin, lines_[i].end - lines_[i].begin); }

    // The section name of a "[name]" line.
    bool sectionOf(int i, QString& name) const
    {
        const QByteArray t = trimmed(content(i));
        if (!t.startsWith('['))
            return false;
        // A missing bracket is tolerated: "[Main" takes the rest of the line and gives "Main",
        // just as "[Main]" does.
        qsizetype close = t.indexOf(']');
        if (close < 0)
            close = t.size();
        name = DecodeAnsi(trimmed(t.mid(1, close - 1)), settings::CodePage());
        return true;
    }

    // The key and value of a "key=value" line.
    bool entryOf(int i, QString& key, QByteArray& value) const
    {
        const QByteArray c = content(i);
        // Only the first '=' separates, so "a=b=c" has the key "a" and the value "b=c". Quotation
        // marks stay part of the value.
        const qsizetype eq = c.indexOf('=');
        if (eq < 0)
            return false;
        key = DecodeAnsi(trimmed(c.left(eq)), settings::CodePage());
        value = trimmed(c.mid(eq + 1));
        return true;
    }

    // The first line of the section's header, or -1; its lines end before
    // the returned end (the next header or the end of the file).
    int findSection(const QString& section, int& endLine) const
    {
        QString name;
        for (int i = 0; i < lines_.size(); ++i) {
            if (!sectionOf(i, name) || name.compare(section, Qt::CaseInsensitive) != 0)
                continue;
            // The first section of that name wins; a later one with the same name is not searched.
            endLine = int(lines_.size());
            for (int j = i + 1; j < lines_.size(); ++j)
                if (sectionOf(j, name)) {
                    endLine = j;
                    break;
                }
            return i;
        }
        return -1;
    }

    // Returns the line of the first matching key between the header and endLine, or -1. The value
    // is filled in only on a match.
    int findKey(int header, int endLine, const QString& key, QByteArray* value = nullptr) const
    {
        QString k;
        QByteArray v;
        for (int i = header + 1; i < endLine; ++i)
            if (entryOf(i, k, v) && k.compare(key, Qt::CaseInsensitive) == 0) {
                if (value)
                    *value = v;
                return i;
            }
        return -1;
    }

private:
    QByteArray bytes_;
    QList<Line> lines_;
};

bool endsWithLineEnd(const QByteArray& b)
{
    // Empty content counts as ended, so a new file does not begin with a blank line.
    return b.isEmpty() || b.endsWith('\n') || b.endsWith('\r');
}

} // namespace

namespace {

QString valueIn(const QByteArray& bytes, const QString& section, const QString& key, const QString& fallback)
{
    const IniText ini(bytes);
    int endLine = 0;
    const int header = ini.findSection(section, endLine);
    if (header < 0)
        return fallback;
    QByteArray value;
    if (ini.findKey(header, endLine, key, &value) < 0)
        return fallback;
    return DecodeAnsi(value, settings::CodePage());
}

} // namespace

QString ReadIniString(const QString& file, const QString& section, const QString& key, const QString& defaultValue)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return defaultValue;
    return valueIn(f.readAll(), section, key, defaultValue);
}

IniContents IniContents::Read(const QString& file)
{
    IniContents contents;
    QFile f(file);
    if (f.open(QIODevice::ReadOnly))
        contents.bytes_ = f.readAll();
    return contents;
}

QString IniContents::Value(const QString& section, const QString& key, const QString& defaultValue) const
{
    return valueIn(bytes_, section, key, defaultValue);
}

bool IniContents::HasSection(const QString& section) const
{
    int endLine = 0;
    return IniText(bytes_).findSection(section, endLine) >= 0;
}

void WriteIniString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    if (IsReadOnlyAttr(file))
        return;
    QString oneLine = value;
    // A line break inside the value would start a new line that later reads as a key or a section.
    // CR LF turns into two spaces.
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString cp = settings::CodePage();
    const QByteArray newValue = EncodeAnsi(oneLine, cp);

    QByteArray old;
    {
        QFile f(file);
        if (f.exists()) {
            // Going on with empty content after a failed open would replace the whole file with
            // just this one key.
            if (!f.open(QIODevice::ReadOnly))
                return;
            old = f.readAll();
        }
    }
    const IniText ini(old);
    QByteArray out;
    int endLine = 0;
    const int header = ini.findSection(section, endLine);
    if (header < 0) {
        out = old;
        if (!endsWithLineEnd(out))
            out += "\r\n";
        out += "[" + EncodeAnsi(section, cp) + "]\r\n" + EncodeAnsi(key, cp) + "=" + newValue + "\r\n";
    } else if (const int line = ini.findKey(header, endLine, key); line >= 0) {
        const Line& l = ini.lines()[line];
        const QByteArray c = ini.content(line);
        // The key keeps its spelling from the file, but blanks around it go: "Width = 10" set to
        // 20 becomes "Width=20". The old line end follows from old.mid(l.end).
        const QByteArray keepKey = trimmed(c.left(c.indexOf('=')));
        out = old.left(l.begin) + keepKey + "=" + newValue + old.mid(l.end);
    } else {
        // After the section's last line that is not blank.
        int last = header;
        // Blank lines before the next header stay below the new key: in "[A]", "x=1", "", "[B]" it
        // goes right after "x=1".
        for (int i = header + 1; i < endLine; ++i)
            if (!trimmed(ini.content(i)).isEmpty())
                last = i;
        const Line& l = ini.lines()[last];
        QByteArray head = old.left(l.next);
        if (!endsWithLineEnd(head))
            head += "\r\n";
        out = head + EncodeAnsi(key, cp) + "=" + newValue + "\r\n" + old.mid(l.next);
    }

    const bool existed = QFile::exists(file);
    // Read before commit(), which puts a new file in the old one's place.
    const int attributes = existed ? GetAttr(file) : 0;
    // QSaveFile writes to a temporary file and swaps it in on commit(), so a failed write leaves
    // the old file whole.
    QSaveFile save(file);
    if (!save.open(QIODevice::WriteOnly))
        return;
    save.write(out);
    if (!save.commit())
        return;
    // The new file takes the old one's attributes.
    if (existed && attributes != vbArchive)
        ResumeNext([&] { SetAttr(file, attributes); });
}
