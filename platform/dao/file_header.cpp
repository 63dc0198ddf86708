#include "platform/dao/file_header.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace dao::detail {

namespace {

// Layout after the signature (little-endian numbers).
constexpr int TagOffset = 20;
// Compared over all 16 bytes, so a longer text with the same beginning does not match. From offset
// 20 it ends exactly where the version starts.
inline constexpr char FormatTag[16] = "CORVALE CATALOG";   // 15 characters and a NUL
constexpr int VersionOffset = 36;
constexpr quint32 FormatVersion = 1;
constexpr int KindOffset = 40;       // 0 no password, 1 PBKDF2-HMAC-SHA256
constexpr int IterationsOffset = 44;
// The salt fills bytes 48 to 63 and the verifier 64 to 95; changing a length means moving what
// follows.
constexpr int SaltOffset = 48;
constexpr int SaltLength = 16;
constexpr int VerifierOffset = 64;
constexpr int VerifierLength = 32;
constexpr quint32 KindNone = 0;
constexpr quint32 KindPbkdf2Sha256 = 1;
// Enough to make guessing slow, little enough that opening stays quick.
constexpr quint32 DefaultIterations = 100000;
// More than this comes from a damaged or crafted file, never from the program,
// and would hold the open for many seconds.
constexpr quint32 MaxIterations = 2 * DefaultIterations;

QByteArray derive(const QString& password, const QByteArray& salt, quint32 iterations)
{
    const QByteArray secret = password.toUtf8();
    // The catalogue is opened again right after each compaction: one derivation
    // per salt and password is enough for the whole run. Kept in memory only.
    struct Last {
        QByteArray secret, salt, out;
        quint32 iterations = 0;
    };
    static Last last;
    // The empty check covers the first call, when nothing has been derived yet.
    if (!last.out.isEmpty() && last.iterations == iterations && last.salt == salt && last.secret == secret)
        return last.out;
    QByteArray out(VerifierLength, '\0');
    if (PKCS5_PBKDF2_HMAC(secret.constData(), int(secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                          int(iterations), EVP_sha256(), VerifierLength,
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("password verifier could not be computed");
    // Stored only after success, so a failed derivation is never handed out later.
    last = Last{secret, salt, out, iterations};
    return out;
}

quint32 readU32(const QByteArray& page, int offset)
{
    return qFromLittleEndian<quint32>(page.constData() + offset);
}

// Lowest byte first on every machine: 100000, or 0x000186A0, is stored as A0 86 01 00.
void writeU32(QByteArray& page, int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, page.data() + offset);
}

} // namespace

QByteArray MakeHeader(const QString& password)
{
    // Zero-filled, so fields not written below read as 0.
    QByteArray page(HeaderSize, '\0');
    page[1] = 1;
    std::memcpy(page.data() + SignatureOffset, SignatureInUse, SignatureLength);
    std::memcpy(page.data() + TagOffset, FormatTag, sizeof FormatTag);
    writeU32(page, VersionOffset, FormatVersion);
    if (password.isEmpty()) {
        writeU32(page, KindOffset, KindNone);
        return page;
    }
    // Drawn afresh for each header, so two files with the same password get different verifiers.
    QByteArray salt(SaltLength, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltLength) != 1)
        throw std::runtime_error("no random salt available");
    writeU32(page, KindOffset, KindPbkdf2Sha256);
    // Kept in the page, so a file still opens after the default changes, as long as its count
    // stays within MaxIterations.
    writeU32(page, IterationsOffset, DefaultIterations);
    std::memcpy(page.data() + SaltOffset, salt.constData(), SaltLength);
    const QByteArray verifier = derive(password, salt, DefaultIterations);
    std::memcpy(page.data() + VerifierOffset, verifier.constData(), VerifierLength);
    return page;
}

HeaderState CheckHeader(const QByteArray& page, const QString& password)
{
    // Every fixed offset read below relies on this length check.
    if (page.size() < HeaderSize)
        return HeaderState::NotThisFormat;
    if (std::memcmp(page.constData() + SignatureOffset, SignatureInUse, SignatureLength) != 0)
        return HeaderState::NotThisFormat;
    if (std::memcmp(page.constData() + TagOffset, FormatTag, sizeof FormatTag) != 0)
        return HeaderState::NotThisFormat;
    const quint32 version = readU32(page, VersionOffset);
    if (version == 0 || version > FormatVersion)
        return HeaderState::NotThisFormat;
    const quint32 kind = readU32(page, KindOffset);
    // A file without a password accepts whatever password is given.
    if (kind == KindNone)
        return HeaderState::Valid;
    if (kind != KindPbkdf2Sha256)
        return HeaderState::NotThisFormat;
    const quint32 iterations = readU32(page, IterationsOffset);
    // Checked before deriving, as the count comes from the file and sets how long the derivation
    // takes: 1 to 200000 pass.
    if (iterations == 0 || iterations > MaxIterations)
        return HeaderState::NotThisFormat;
    if (password.isEmpty())
        return HeaderState::WrongPassword;
    const QByteArray salt = page.mid(SaltOffset, SaltLength);
    const QByteArray verifier = derive(password, salt, iterations);
    // Takes the same time wherever the first difference lies, unlike memcmp.
    if (CRYPTO_memcmp(verifier.constData(), page.constData() + VerifierOffset, VerifierLength) != 0)
        return HeaderState::WrongPassword;
    return HeaderState::Valid;
}

bool IsCatalogStart(const QByteArray& start)
{
    static const QByteArray database("SQLite format 3", 16);
    if (start.size() < HeaderSize + database.size() || start.mid(HeaderSize, database.size()) != database)
        return false;
    QByteArray page = start.left(HeaderSize);
    if (page.mid(SignatureOffset, SignatureLength) == QByteArray(SignatureAtRest))
        page.replace(SignatureOffset, SignatureLength, SignatureInUse);
    return CheckHeader(page, QString()) != HeaderState::NotThisFormat;
}

// Returns the first pwd entry's value: ";pwd=abc" splits into an empty part and "pwd=abc", giving
// "abc". The name is trimmed and matched in any case, but the value is kept exactly, with its
// spaces and any further equals signs. No such entry gives an empty string, which counts as no
// password.
QString PasswordOf(const QString& connectText)
{
    const QStringList parts = connectText.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq > 0 && part.left(eq).trimmed().compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1);
    }
    return {};
}

} // namespace dao::detail
