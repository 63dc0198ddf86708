#include "platform/sys/ini.h"

#include "platform/runtime/codepage.h"
#include "platform/runtime/error.h"
#include "platform/sys/files.h"
#include "platform/sys/replacing_file.h"
#include "platform/sys/settings.h"

#include <QFile>

#include <sys/stat.h>

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

QByteArray trimmed(const QByteArray& b)
{
    qsizetype s = 0, e = b.size();
    while (s < e && (b[s] == ' ' || b[s] == '\t'))
        ++s;
    while (e > s && (b[e - 1] == ' ' || b[e - 1] == '\t'))
        --e;
    return b.mid(s, e - s);
}

bool isAscii(const QByteArray& b)
{
    for (const char c : b)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// Names compare without regard to case; most are plain ASCII, which every
// code page reads alike and which folds by itself.
QString folded(const QString& name)
{
    QString f = name;
    for (QChar& c : f) {
        if (c.unicode() >= 0x80)
            return name.toCaseFolded();
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return f;
}

QString decoded(const QByteArray& bytes, const QString& codePage)
{
    return isAscii(bytes) ? QString::fromLatin1(bytes) : DecodeAnsi(bytes, codePage);
}

bool isBlank(const QByteArray& text)
{
    return trimmed(text).isEmpty();
}

} // namespace

IniDocument::IniDocument(const QByteArray& bytes) : codePage_(settings::CodePage())
{
    sections_.emplace_back();
    qsizetype begin = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n')
            continue;
        const qsizetype end = i;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
            ++i;
        addLine(bytes.mid(begin, end - begin), bytes.mid(end, i + 1 - end));
        begin = i + 1;
    }
    if (begin < bytes.size())
        addLine(bytes.mid(begin), {});
}

// A line whose text, trimmed, begins with "[" is a header: its name runs to
// the first "]" or the line's end. Any other line with "=" is a key.
void IniDocument::addLine(QByteArray text, QByteArray end)
{
    const QByteArray t = trimmed(text);
    if (t.startsWith('[')) {
        qsizetype close = t.indexOf(']');
        if (close < 0)
            close = t.size();
        const QString name = decoded(trimmed(t.mid(1, close - 1)), codePage_);
        const QString f = folded(name);
        if (!byName_.contains(f))
            byName_.insert(f, int(sections_.size()));
        sections_.emplace_back();
    } else if (const qsizetype eq = text.indexOf('='); eq >= 0) {
        Section& s = sections_.back();
        const QString key = folded(decoded(trimmed(text.left(eq)), codePage_));
        if (!s.keys.contains(key))
            s.keys.insert(key, int(s.lines.size()));
    }
    sections_.back().lines.push_back({std::move(text), std::move(end)});
}

IniDocument IniDocument::Read(const QString& file, bool* readable)
{
    QFile f(file);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (readable)
        *readable = opened;
    return opened ? IniDocument(f.readAll()) : IniDocument(QByteArray());
}

int IniDocument::find(const QString& section) const
{
    return byName_.value(folded(section), -1);
}

QString IniDocument::Value(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int at = find(section);
    if (at < 0)
        return defaultValue;
    const Section* s = &sections_[size_t(at)];
    const auto it = s->keys.constFind(folded(key));
    if (it == s->keys.cend())
        return defaultValue;
    const QByteArray& text = s->lines[size_t(*it)].text;
    return decoded(trimmed(text.mid(text.indexOf('=') + 1)), codePage_);
}

bool IniDocument::SetValue(const QString& section, const QString& key, const QString& value)
{
    if (codePage_.isEmpty())
        codePage_ = settings::CodePage();
    QString oneLine = value;
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    bool replaced = false;
    const QByteArray newValue = EncodeAnsi(oneLine, codePage_, replaced);
    if (sections_.empty())
        sections_.emplace_back();

    const int at = find(section);
    if (at < 0) {
        // A new section at the end, on a line of its own.
        for (auto it = sections_.rbegin(); it != sections_.rend(); ++it)
            if (!it->lines.empty()) {
                if (it->lines.back().end.isEmpty())
                    it->lines.back().end = kLineEnd;
                break;
            }
        addLine("[" + EncodeAnsi(section, codePage_) + "]", kLineEnd);
        addLine(EncodeAnsi(key, codePage_) + "=" + newValue, kLineEnd);
        return replaced;
    }
    Section* s = &sections_[size_t(at)];
    if (const auto it = s->keys.constFind(folded(key)); it != s->keys.cend()) {
        Line& line = s->lines[size_t(*it)];
        line.text = trimmed(line.text.left(line.text.indexOf('='))) + "=" + newValue;
        return replaced;
    }
    // After the section's last line that is not blank.
    size_t last = 0;
    for (size_t i = 1; i < s->lines.size(); ++i)
        if (!isBlank(s->lines[i].text))
            last = i;
    if (s->lines[last].end.isEmpty())
        s->lines[last].end = kLineEnd;
    const int line = int(last + 1);
    for (int& keyLine : s->keys)
        if (keyLine >= line)
            ++keyLine;
    s->lines.insert(s->lines.begin() + line, Line{EncodeAnsi(key, codePage_) + "=" + newValue, kLineEnd});
    s->keys.insert(folded(key), line);
    return replaced;
}

QByteArray IniDocument::Bytes() const
{
    qsizetype size = 0;
    for (const Section& s : sections_)
        for (const Line& l : s.lines)
            size += l.text.size() + l.end.size();
    QByteArray out;
    out.reserve(size);
    for (const Section& s : sections_)
        for (const Line& l : s.lines)
            out.append(l.text).append(l.end);
    return out;
}

bool ReplaceIniFile(const QString& file, const IniDocument& document)
{
    if (IsReadOnlyAttr(file))
        return false;
    struct stat st;
    const bool existed = ::stat(QFile::encodeName(file).constData(), &st) == 0;
    int attributes = 0;
    if (existed)
        ResumeNext([&] { attributes = GetAttr(file); });
    try {
        ReplacingFile out;
        out.Open(file, existed ? int(st.st_mode & 07777) : ReplacingFile::PlainPermissions);
        out.Write(document.Bytes());
        out.Commit();
    } catch (const std::exception&) {
        return false;
    }
    // The new file takes the old one's attributes.
    if (existed && attributes != vbArchive)
        ResumeNext([&] { SetAttr(file, attributes); });
    return true;
}

QString ReadIniString(const QString& file, const QString& section, const QString& key, const QString& defaultValue)
{
    return IniDocument::Read(file).Value(section, key, defaultValue);
}

void WriteIniString(const QString& file, const QString& section, const QString& key, const QString& value)
{
    if (IsReadOnlyAttr(file))
        return;
    bool readable = false;
    IniDocument document = IniDocument::Read(file, &readable);
    if (!readable && QFile::exists(file))
        return;
    document.SetValue(section, key, value);
    ReplaceIniFile(file, document);
}
