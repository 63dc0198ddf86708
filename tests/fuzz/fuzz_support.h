#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// What every fuzz target shares: a headless application object, a private
// folder for the files a target writes, and a check that ends the run with a
// report when a property does not hold.
namespace fuzz {

// Starts the application object once (offscreen); call from LLVMFuzzerInitialize.
void StartApplication();
// A folder of this run's own, removed at the end of the process.
QString Folder();
QString FilePath(const QString& name);
void WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);
QByteArray Bytes(const uint8_t* data, size_t size);

// A fresh copy of a small catalogue (the empty one and two titles with
// tracks), made once and copied for each input; its password is CataloguePassword.
inline const QString CataloguePassword = QStringLiteral("fuzz-catalogue");
QString FreshCatalogue(const QString& name);
QString CatalogueConnect();

// Aborts with the message when ok is false, so libFuzzer keeps the input.
void Check(bool ok, const char* what);

} // namespace fuzz
