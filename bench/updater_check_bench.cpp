// Checking and starting a 200 MB updater as the toolbar's hand-off does it
// (signature of its manifest, length, digest read block by block), and the
// growth of the program's peak memory while it does.

#include "bench_ratios.h"
#include "catalog_generator.h"
#include "export_run.h"

#include "core/updater_check.h"
#include "platform/sys/settings.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qint64 kUpdaterBytes = 200LL * 1024 * 1024;

double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Writes the updater a megabyte at a time and returns its signed manifest,
// the settings pinning the key that signed it.
updater::SignedManifest writeSignedUpdater(const QString& path)
{
    QFile out(path);
    out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QByteArray block(1024 * 1024, '\0');
    for (qint64 written = 0; written < kUpdaterBytes; written += block.size()) {
        block[0] = char(written >> 20);
        out.write(block);
        digest.addData(block);
    }
    out.close();

    EVP_PKEY* raw = nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                   &EVP_PKEY_CTX_free);
    EVP_PKEY_keygen_init(ctx.get());
    EVP_PKEY_keygen(ctx.get(), &raw);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(raw, &EVP_PKEY_free);
    unsigned char pub[32];
    size_t pubLen = sizeof pub;
    EVP_PKEY_get_raw_public_key(key.get(), pub, &pubLen);
    settings::SetValue(QStringLiteral("UpdaterPublicKey"),
                       QString::fromLatin1(QByteArray(reinterpret_cast<char*>(pub), int(pubLen)).toBase64()));

    updater::Manifest m;
    m.publisher = settings::UpdaterPublisher();
    m.name = QStringLiteral("CorvaleUpdate.exe");
    m.version = QStringLiteral("2.4.1");
    m.length = kUpdaterBytes;
    m.sha256 = digest.result();
    const QByteArray text = updater::ManifestText(m);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestSignInit(md.get(), nullptr, nullptr, nullptr, key.get());
    unsigned char sig[64];
    size_t sigLen = sizeof sig;
    EVP_DigestSign(md.get(), sig, &sigLen, reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size()));
    return {text, QByteArray(reinterpret_cast<char*>(sig), int(sigLen))};
}

void BM_UpdaterCheck(benchmark::State& state)
{
    bench::UsePrivateHome();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("CorvaleUpdate.exe"));
    const updater::SignedManifest manifest = writeSignedUpdater(path);
    const updater::Launcher previous = updater::SetLauncher([](const QString&) { return true; });
    double growth = 0;
    for (auto _ : state) {
        bench::ResetPeakResident();
        const double before = residentMB();
        if (!updater::StartVerifiedUpdater(path, folder.path(), manifest, QStringLiteral("2.4.1")))
            state.SkipWithError("the updater did not verify");
        growth = std::max(growth, bench::PeakResidentMB() - before);
    }
    updater::SetLauncher(previous);
    settings::Reset(QStringLiteral("UpdaterPublicKey"));
    bench::ReportFigure("BM_UpdaterCheck_peak_memory_growth", growth, "MB", 50);
}
BENCHMARK(BM_UpdaterCheck)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
