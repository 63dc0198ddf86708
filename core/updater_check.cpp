/*
 * Builds, parses and checks files that end in a signature block, and launches the program held in
 * one. StartVerifiedUpdater reads the file into memory, VerifyUpdater splits it with
 * ParseSignedUpdater and tests the signature, and the payload it hands back is written to a new
 * folder and launched from there, so what runs is what was checked. Builder and parser share the
 * marker and size constants, so a layout change concerns both.
 */
#include "core/updater_check.h"

#include "platform/sys/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtEndian>

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <memory>

namespace updater {
namespace {

// Each marker is 8 bytes long, as kFixedBlockSize counts it; a block with an empty name takes 8 +
// 2 + 64 + 4 + 8 = 86 bytes.
const QByteArray kHead = QByteArrayLiteral("CVSIGN01");
const QByteArray kEnd = QByteArrayLiteral("CVSIGEND");
constexpr int kSignatureSize = 64;
constexpr int kKeySize = 32;
// head + name length + signature + block length + end marker
constexpr int kFixedBlockSize = 8 + 2 + kSignatureSize + 4 + 8;

QByteArray blockHead(const QByteArray& name)
{
    QByteArray head = kHead;
    char len[2];
    qToLittleEndian<quint16>(quint16(name.size()), len);
    head.append(len, 2);
    head.append(name);
    return head;
}

Launcher& launcher()
{
    static Launcher current;
    return current;
}

bool startDetached(const QString& program)
{
    return QProcess::startDetached(program, {}, QFileInfo(program).absolutePath());
}

// Ed25519 hashes the message itself, so no digest is named and the whole message goes in with one
// call.
bool verifySignature(const QByteArray& message, const QByteArray& signature, const QByteArray& key)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                    reinterpret_cast<const unsigned char*>(key.constData()),
                                    size_t(key.size())),
        &EVP_PKEY_free);
    if (!pkey)
        return false;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    // OpenSSL gives 0 for a wrong signature and may give a negative number for other errors, so
    // nothing but 1 counts as valid.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

const QString kCopyFolderPrefix = QStringLiteral("corvale-update-");

// A fresh folder only we may enter, and in it the program with owner-only rights.
QString writePrivateCopy(const QString& fileName, const QByteArray& program)
{
    QByteArray folderTemplate = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + kCopyFolderPrefix
                                                  + QStringLiteral("XXXXXX"));
    if (!::mkdtemp(folderTemplate.data()))
        return {};
    const QString folder = QFile::decodeName(folderTemplate);
    const QString target = folder + QLatin1Char('/') + fileName;
    // O_EXCL makes the open fail if the name already exists, and O_CLOEXEC keeps the descriptor
    // from the launched program. The mode includes execute because this file is run.
    const int fd = ::open(QFile::encodeName(target).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0)
        return {};
    qint64 written = 0;
    // write may take fewer bytes than offered: of 10000 bytes a first call may store 4096, and the
    // next goes on at offset 4096 with 5904 left.
    while (written < program.size()) {
        const ssize_t n = ::write(fd, program.constData() + written, size_t(program.size() - written));
        if (n <= 0) {
            ::close(fd);
            ::unlink(QFile::encodeName(target).constData());
            return {};
        }
        written += n;
    }
    // Closed before the path is returned, since Linux refuses to run a file that is still open for
    // writing.
    if (::close(fd) != 0)
        return {};
    return target;
}

} // namespace

std::optional<SignedUpdater> ParseSignedUpdater(const QByteArray& file)
{
    if (file.size() < kFixedBlockSize || !file.endsWith(kEnd))
        return std::nullopt;
    // The block is found from the end. With a 1000-byte payload and a 7-byte name the file has
    // 1093 bytes: the length field sits at 1081 and holds 93, so the block starts at 1000.
    const qint64 tail = file.size() - kEnd.size() - 4;
    const quint32 blockLen = qFromLittleEndian<quint32>(file.constData() + tail);
    if (blockLen < quint32(kFixedBlockSize) || blockLen > quint32(file.size()))
        return std::nullopt;
    const qint64 start = file.size() - qint64(blockLen);
    if (file.mid(start, kHead.size()) != kHead)
        return std::nullopt;
    const quint16 nameLen = qFromLittleEndian<quint16>(file.constData() + start + kHead.size());
    // The two stored lengths must agree, as in 86 + 7 = 93, so the signature ends exactly where
    // the length field begins.
    if (qint64(kFixedBlockSize) + nameLen != qint64(blockLen))
        return std::nullopt;

    SignedUpdater result;
    result.payload = file.left(start);
    const QByteArray name = file.mid(start + kHead.size() + 2, nameLen);
    result.publisher = QString::fromUtf8(name);
    // Cut from the file's own bytes, not rebuilt from publisher, because a name that is not valid
    // UTF-8 would not survive decoding unchanged.
    result.signedPart = file.left(start + kHead.size() + 2 + nameLen);
    result.signature = file.mid(result.signedPart.size(), kSignatureSize);
    return result;
}

QByteArray SigningMessage(const QByteArray& payload, const QString& publisher)
{
    return payload + blockHead(publisher.toUtf8());
}

QByteArray AssembleSignedUpdater(const QByteArray& payload, const QString& publisher,
                                 const QByteArray& signature)
{
    const QByteArray name = publisher.toUtf8();
    QByteArray file = SigningMessage(payload, publisher);
    // Padded with zeros or cut to exactly 64 bytes, so the block length written below holds
    // whatever size was passed.
    file.append(signature.left(kSignatureSize).leftJustified(kSignatureSize, '\0'));
    char len[4];
    qToLittleEndian<quint32>(quint32(kFixedBlockSize + name.size()), len);
    file.append(len, 4);
    file.append(kEnd);
    return file;
}

bool VerifyUpdater(const QByteArray& file, const QString& expectedPublisher,
                   const QString& publicKeyBase64, QByteArray* payload)
{
    if (expectedPublisher.isEmpty() || publicKeyBase64.trimmed().isEmpty())
        return false;
    // Without this option Qt skips characters outside the base64 alphabet, and a mistyped key
    // could still decode to 32 bytes.
    const auto decoded = QByteArray::fromBase64Encoding(publicKeyBase64.trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != kKeySize)
        return false;
    const auto parsed = ParseSignedUpdater(file);
    if (!parsed || parsed->publisher != expectedPublisher)
        return false;
    if (!verifySignature(parsed->signedPart, parsed->signature, decoded.decoded))
        return false;
    if (payload)
        *payload = parsed->payload;
    return true;
}

Launcher SetLauncher(Launcher replacement)
{
    Launcher previous = launcher();
    launcher() = std::move(replacement);
    return previous;
}

bool StartVerifiedUpdater(const QString& path, const QString& updateFolder)
{
    if (path.isEmpty() || updateFolder.isEmpty())
        return false;
    const QFileInfo info(path);
    // exists() and isFile() follow links, so a link to a regular file needs a test of its own.
    if (!info.exists() || info.isSymLink() || !info.isFile())
        return false;
    // Both folders are resolved before they are compared, so different spellings of one folder
    // match.
    const QString folder = QFileInfo(updateFolder).canonicalFilePath();
    if (folder.isEmpty() || QFileInfo(info.absolutePath()).canonicalFilePath() != folder)
        return false;

    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = in.readAll();
    in.close();

    QByteArray program;
    if (!VerifyUpdater(bytes, settings::UpdaterPublisher(), settings::UpdaterPublicKey(), &program))
        return false;
    const QString copy = writePrivateCopy(info.fileName(), program);
    if (copy.isEmpty())
        return false;
    const Launcher& start = launcher();
    return start ? start(copy) : startDetached(copy);
}

// There is no test of age, so a copy started a moment ago matches as well: call this before a
// start, not after it.
void RemoveLeftoverCopies()
{
    const QDir temp(QDir::tempPath());
    const QStringList names = temp.entryList({kCopyFolderPrefix + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoSymLinks | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString folder = temp.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)
            || st.st_uid != ::geteuid())
            continue;
        // QDir::removeRecursively does not follow links inside the folder.
        QDir(folder).removeRecursively();
    }
}

} // namespace updater
