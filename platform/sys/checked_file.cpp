/*
 * Ties the checks on a file to one open descriptor and verifies Ed25519 signatures. Open records
 * size, device and inode from that descriptor; Sha256 and MakeRunnable then act on it without
 * looking up the path again, and IsAt compares a path with the recorded identity. Failures are
 * reported as false or an empty digest, not as exceptions.
 */
#include "platform/sys/checked_file.h"

#include <QFile>

#include <openssl/evp.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

constexpr int kKeySize = 32;
constexpr size_t kReadBlock = 64 * 1024;

} // namespace

CheckedFile::~CheckedFile()
{
    Close();
}

bool CheckedFile::Open(const QString& path)
{
    Close();
    // O_NOFOLLOW makes the open itself fail when the last part of the path is a link, and
    // O_CLOEXEC keeps the descriptor out of programs started later.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    // fstat describes the file already opened, whatever happens to the path in between. The
    // members are set only after these tests, so a refused file leaves the object closed.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    size_ = qint64(st.st_size);
    device_ = quint64(st.st_dev);
    inode_ = quint64(st.st_ino);
    return true;
}

QByteArray CheckedFile::Sha256()
{
    if (fd_ < 0)
        return {};
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        return {};
    QByteArray block(qsizetype(kReadBlock), Qt::Uninitialized);
    off_t offset = 0;
    for (;;) {
        // pread takes its own offset and leaves the descriptor's position alone, so the digest can
        // be taken repeatedly and starts at byte 0 each time. An interrupted read is repeated at
        // the same offset.
        const ssize_t n = ::pread(fd_, block.data(), kReadBlock, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return {};
        if (n == 0)
            break;
        if (EVP_DigestUpdate(ctx.get(), block.constData(), size_t(n)) != 1)
            return {};
        offset += n;
    }
    if (qint64(offset) != size_)
        return {};  // the file changed length while it was read
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

bool CheckedFile::MakeRunnable()
{
    // fchmod needs ownership, not write access, so the read-only descriptor is enough.
    return fd_ >= 0 && ::fchmod(fd_, 0700) == 0;
}

bool CheckedFile::IsAt(const QString& path) const
{
    struct stat st {};
    // lstat does not follow a link, so a link put at the path fails the regular-file test even if
    // it leads to this file. While the descriptor is open, the inode number cannot pass to another
    // file.
    return fd_ >= 0 && ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode)
           && quint64(st.st_dev) == device_ && quint64(st.st_ino) == inode_;
}

void CheckedFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    // The -1 keeps a second Close, or the destructor, from closing a number that may by then
    // belong to another file. Size keeps its last value.
    fd_ = -1;
}

bool VerifyEd25519(const QByteArray& message, const QByteArray& signature, const QString& publicKeyBase64)
{
    // Without the abort option, Qt would skip invalid characters and decode the rest. Blanks and
    // line ends around the key are allowed.
    const auto key = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    if (!key || key.decoded.size() != kKeySize || signature.size() != 64)
        return false;
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.decoded.constData()), size_t(kKeySize)),
        &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // No digest is named because Ed25519 does its own hashing; it also needs the whole message in
    // the single call below.
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // Only 1 means a valid signature; 0 and negative results are both failures, so the result must
    // not be used as a plain truth value.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size()))
           == 1;
}
