#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

// An INI file. Section and key names compare without regard to case; the
// file is read and written in the configured code page.

// An INI file's text, split once into its sections and keys: each value is
// then found without reading the text again, and changes are made in
// memory, keeping every other byte of the text as it was.
class IniDocument {
public:
    IniDocument() = default;
    explicit IniDocument(const QByteArray& bytes);
    // The file's document; an empty one when the file is missing or cannot
    // be read (readable says which).
    static IniDocument Read(const QString& file, bool* readable = nullptr);

    // The key's value in the first section of that name, whole; the default
    // when the section or the key is missing.
    QString Value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Sets the value under the key in the first section of that name,
    // adding the section at the end and the key after the section's last
    // line that is not blank, as needed; every CR and every LF of the value
    // becomes one space. Only the key's own line changes. True when a
    // character of the value has no place in the code page and was written
    // as "?".
    bool SetValue(const QString& section, const QString& key, const QString& value);

    // Whether the text has a section of that name.
    bool HasSection(const QString& section) const { return find(section) >= 0; }

    // The whole text.
    QByteArray Bytes() const;

private:
    struct Line {
        QByteArray text;
        QByteArray end;   // its line end as found; empty for a last line without one
    };
    // The lines before the first header form a section without a name.
    struct Section {
        std::vector<Line> lines;        // the header first
        QHash<QString, int> keys;       // folded key name -> its first line
    };
    void addLine(QByteArray text, QByteArray end);
    // The first section of that name, -1 when there is none.
    int find(const QString& section) const;

    QString codePage_;
    std::vector<Section> sections_;
    QHash<QString, int> byName_;        // folded section name -> the first of that name
};

// Replaces the file with the document at once: the new text goes to a file
// beside it, reaches the disk, then takes the file's name, so the file is
// always either the old text or the whole new one. The file keeps its
// attributes. False when nothing was replaced (a read-only file, a folder
// that cannot be written).
bool ReplaceIniFile(const QString& file, const IniDocument& document);

// One value of the file, as IniDocument::Value.
QString ReadIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue = {});

// Writes one value into the file, as IniDocument::SetValue and
// ReplaceIniFile. Failures are not reported.
void WriteIniString(const QString& file, const QString& section, const QString& key, const QString& value);

// An INI file read once, for many values: each as ReadIniString gives it.
using IniContents = IniDocument;
