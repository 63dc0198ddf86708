#pragma once

#include <QString>

// Large catalogues for the benchmarks, written through the engine like any
// catalogue: the five built-in platforms with types, kinds and vendors, and
// titles with made-up but plausible names, each with its track rows.
namespace bench {

struct CatalogShape {
    int titles = 30000;
    int tracksPerTitle = 5;
    // All titles on the audio platform (one folder), or spread over the five
    // platforms as a real collection would be.
    bool onePlatform = false;
};

// Writes a new catalogue at path (it must not exist) with the default
// database password.
void GenerateCatalog(const QString& path, const CatalogShape& shape);

// A catalogue for the shape, made once per process run and kept in the
// benchmarks' data folder (CORVALE_BENCH_DATA, else the temporary folder);
// returns its path.
QString CachedCatalog(const QString& name, const CatalogShape& shape);

// Settings, registry and the single-instance lock of the benchmark program
// in a private folder; the program folder for the main window.
void UsePrivateHome();

} // namespace bench
