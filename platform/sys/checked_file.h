#pragma once

#include <QByteArray>
#include <QString>

// A file checked through the one descriptor it is read from, so that what
// was checked is what is used: opened for reading, not through a link, a
// regular file of the user's own with a single name.
class CheckedFile {
public:
    CheckedFile() = default;
    ~CheckedFile();
    CheckedFile(const CheckedFile&) = delete;
    CheckedFile& operator=(const CheckedFile&) = delete;

    // False when the file is missing, a link, not regular, another user's
    // or has a second name.
    bool Open(const QString& path);
    bool IsOpen() const { return fd_ >= 0; }
    qint64 Size() const { return size_; }
    // The SHA-256 digest of the whole file, read in small blocks; empty
    // when it cannot be read to its end.
    QByteArray Sha256();
    // Lets its owner, and only its owner, run it.
    bool MakeRunnable();
    // Whether the path still names this very file.
    bool IsAt(const QString& path) const;
    void Close();

private:
    int fd_ = -1;
    qint64 size_ = 0;
    quint64 device_ = 0;
    quint64 inode_ = 0;
};

// Whether signature is a valid Ed25519 signature of message under the
// public key given as its raw 32 bytes in base64.
bool VerifyEd25519(const QByteArray& message, const QByteArray& signature, const QString& publicKeyBase64);
