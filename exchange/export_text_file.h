#pragma once

#include "platform/sys/replacing_file.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <initializer_list>

// A text file written line by line in the configured code page with CR LF
// ends. The lines go to a new file beside the target; Close puts it in the
// target's place, so an existing file is replaced only by a complete export.
// Abandon (and destroying the object while open) drops the new file and
// leaves the target as it was.
class ExportTextFile {
public:
    ExportTextFile() = default;
    ExportTextFile(const ExportTextFile&) = delete;
    ExportTextFile& operator=(const ExportTextFile&) = delete;

    // 75 when the target is a folder or read-only, 76 when its folder is
    // missing, 70 when the folder cannot be written.
    void Open(const QString& path);
    void WriteLine(const QString& line = {});
    // One line made of the parts in turn, without building it on its own.
    void WriteLine(std::initializer_list<QStringView> parts);
    // The code page the file is written in, known once it is open.
    const QString& CodePage() const { return codePage_; }
    // Whole lines, CR LF included, already in CodePage().
    void WriteEncoded(const QByteArray& bytes);
    void Close();
    void Abandon();
    bool IsOpen() const { return file_.IsOpen(); }

private:
    void flush();
    ReplacingFile file_;
    QString pending_;
    QString codePage_;
};
