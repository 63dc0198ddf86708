#pragma once

#include <QByteArray>
#include <QString>

// A file that replaces its target only once it is complete. The new contents
// go to a file of mode 0600 beside the target that has no name while it is
// written; Commit puts them on the disk and in the target's place, so a crash
// at any moment leaves the old file or the whole new one, and nothing beside
// it. Where the folder's file system cannot make a file without a name, a
// named part "<target>.<pid>-<random>.part" stands in; a later Open removes
// the parts that dead processes left of the same target.
//
// Destroying the object before Commit (or calling Abandon) leaves the target
// as it was.
class ReplacingFile {
public:
    // What a plain new file gets under the process's umask.
    static constexpr int PlainPermissions = -1;

    ReplacingFile() = default;
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Starts the new contents of path. A link keeps pointing where it did:
    // the file it names is replaced. Raises 75 when the target is a folder
    // or read-only, 76 when its folder is missing, 70 when the folder cannot
    // be written. permissions are those of the committed file.
    void Open(const QString& path, int permissions = PlainPermissions);
    bool IsOpen() const { return fd_ >= 0; }
    // The file that Commit replaces (the link's target for a link).
    const QString& Target() const { return target_; }

    void Write(const char* data, qsizetype size);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    // Syncs the contents and puts them in the target's place; on an error
    // the target stays as it was and the new contents are gone.
    void Commit();
    void Abandon();

private:
    void linkOverTarget();
    void discard();
    QString target_;
    QByteArray partName_;  // only for a named part
    int permissions_ = PlainPermissions;
    int fd_ = -1;
};

namespace replacing_file_testing {
// Makes Open act as on a file system that refuses files without a name.
void RefuseUnnamed(bool refuse);
}
