#pragma once

#include <QByteArray>
#include <QString>

// Files and folders only the user may touch: a folder of mode 0700 that the
// user owns, files of mode 0600 created afresh and never through a link.

// Makes the folder (and its missing parents) and checks it: a real folder,
// no link, owned by the user; its mode becomes 0700. False when it is not
// such a folder and cannot be made one.
bool MakePrivateFolder(const QString& path);
// MakePrivateFolder for a folder below base, after each folder from base
// down to it has been checked the same way: a real folder (made when
// missing), no link, the user's own; one that others may write to loses
// that right. False when one of them is not such a folder.
bool MakePrivateFolderBelow(const QString& base, const QString& path);
// Whether the path names a real folder (not a link) of the user's own.
bool IsOwnFolder(const QString& path);

// One file written through one descriptor from its creation to its close.
class PrivateFile {
public:
    PrivateFile() = default;
    ~PrivateFile();
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;

    // A new file of mode 0600; an existing name, link or not, raises 58.
    void Create(const QString& path);
    // An existing regular file, without truncating it and not through a link.
    void OpenExisting(const QString& path);
    bool IsOpen() const { return fd_ >= 0; }
    void WriteAt(qint64 offset, const QByteArray& bytes);
    void Close();

private:
    int fd_ = -1;
};
