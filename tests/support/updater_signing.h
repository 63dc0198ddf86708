#pragma once

// The maker's side of the updater check, for tests and benchmarks: a signing
// key of their own, pinned in the settings, and the manifests it signs.

#include "core/updater_check.h"
#include "platform/sys/settings.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <openssl/evp.h>

#include <memory>

// A fresh Ed25519 key pair.
class UpdaterKey {
public:
    UpdaterKey()
    {
        EVP_PKEY* raw = nullptr;
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                       &EVP_PKEY_CTX_free);
        EVP_PKEY_keygen_init(ctx.get());
        EVP_PKEY_keygen(ctx.get(), &raw);
        key_.reset(raw);
    }

    // The public half as the UpdaterPublicKey setting holds it.
    QString PublicKeyBase64() const
    {
        unsigned char raw[32];
        size_t length = sizeof raw;
        EVP_PKEY_get_raw_public_key(key_.get(), raw, &length);
        return QString::fromLatin1(QByteArray(reinterpret_cast<char*>(raw), int(length)).toBase64());
    }

    // Makes this the key the program trusts.
    void Pin() const { settings::SetValue(QStringLiteral("UpdaterPublicKey"), PublicKeyBase64()); }

    QByteArray Sign(const QByteArray& message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get());
        unsigned char signature[64];
        size_t length = sizeof signature;
        EVP_DigestSign(ctx.get(), signature, &length, reinterpret_cast<const unsigned char*>(message.constData()),
                       size_t(message.size()));
        return QByteArray(reinterpret_cast<char*>(signature), int(length));
    }

    updater::SignedManifest SignManifest(const updater::Manifest& manifest) const
    {
        const QByteArray text = updater::ManifestText(manifest);
        return {text, Sign(text)};
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, &EVP_PKEY_free};
};

// The manifest of an updater of that length and digest.
inline updater::Manifest UpdaterManifest(const QString& name, const QString& version, qint64 length,
                                         const QByteArray& sha256,
                                         const QString& publisher = settings::UpdaterPublisher())
{
    updater::Manifest m;
    m.publisher = publisher;
    m.name = name;
    m.version = version;
    m.length = length;
    m.sha256 = sha256;
    return m;
}

// The manifest of the updater made of these bytes.
inline updater::Manifest UpdaterManifest(const QByteArray& program, const QString& name, const QString& version,
                                         const QString& publisher = settings::UpdaterPublisher())
{
    return UpdaterManifest(name, version, program.size(), QCryptographicHash::hash(program, QCryptographicHash::Sha256),
                           publisher);
}
