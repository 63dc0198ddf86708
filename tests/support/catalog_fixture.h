#pragma once

#include "core/catalog_schema.h"
#include "platform/dao/dao.h"

#include <QString>

// Test catalogues, made with the same code as the template "data.dll".
namespace fixture {

// The password test catalogues carry unless a test says otherwise.
inline const QString TestPassword = QStringLiteral("corvale-catalogue");

// Writes an empty catalogue at path.
void MakeCatalog(const QString& path, const QString& password = TestPassword,
                 const catalog::SchemaOptions& options = {});

// Opens a catalogue the way the program does (exclusive, read-write).
dao::DatabasePtr OpenCatalog(const QString& path, const QString& password = TestPassword);

// A small collection on an open catalogue: type 1 "Rock" and specific 1
// "Classic Rock" of platform 1, type 2 "Tools" / specific 2 "Backup" of
// platform 2, vendors 1 "Queen" (platform 1) and 2 "Acme" (platform 2), and
// titles 1 "A Night at the Opera" (Queen, 3 tracks) and 2 "Disk Tools"
// (Acme, platform 2).
void AddSampleTitles(dao::Database& db);

// The whole file as bytes, for checking that a refused file is unchanged.
QByteArray FileBytes(const QString& path);

} // namespace fixture
