#pragma once

#include <QByteArray>
#include <QString>

// One value of an INI file. Section and key names compare without regard to
// case; the file is read and written in the configured code page.

// The key's value in the section, whole; the default when the file, the
// section or the key is missing.
QString ReadIniString(const QString& file, const QString& section, const QString& key,
                      const QString& defaultValue = {});

// Writes the value under the key in the section, creating the file, the
// section and the key as needed; every CR and every LF of the value becomes
// one space. Only the key's own line changes; the rest of the file keeps its
// bytes. Failures are not reported.
void WriteIniString(const QString& file, const QString& section, const QString& key, const QString& value);

// An INI file read once, for many values: each as ReadIniString gives it.
class IniContents {
public:
    // The file's text; an unreadable file holds no section.
    static IniContents Read(const QString& file);
    QString Value(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    bool HasSection(const QString& section) const;

private:
    QByteArray bytes_;
};
