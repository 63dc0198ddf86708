// Checking and starting a 200 MB updater as the toolbar's hand-off does it
// (signature of its manifest, length, digest read block by block), and the
// growth of the program's peak memory while it does.

#include "bench_ratios.h"
#include "catalog_generator.h"
#include "export_run.h"

#include "core/updater_check.h"
#include "platform/sys/settings.h"
#include "tests/support/updater_signing.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

constexpr qint64 kUpdaterBytes = 200LL * 1024 * 1024;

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

    const UpdaterKey key;
    key.Pin();
    return key.SignManifest(
        UpdaterManifest(QStringLiteral("CorvaleUpdate.exe"), QStringLiteral("2.4.1"), kUpdaterBytes, digest.result()));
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
        const double before = bench::ResidentMB();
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
