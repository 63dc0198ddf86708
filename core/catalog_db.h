#pragma once

#include "platform/dao/dao.h"

#include <QString>

#include <cstdint>

// The catalogue file between the program's start and its opening: install
// from the template, accessibility, signature, the exclusive open, the text
// column sizes, the label upgrade; and the compaction of a closed file.

// Signature modes for SetJetSignature.
constexpr int32_t SignatureAtRest = 1;   // "Standard Jet DF"
constexpr int32_t SignatureInUse = 2;    // "Standard Jet DB"

// Own errors of the file phase.
constexpr int ErrTemplateMissing = 1309;
constexpr int ErrInstallFailed = 1310;
constexpr int ErrCatalogMissing = 1312;
constexpr int ErrCatalogInaccessible = 1313;
constexpr int ErrCatalogDamaged = 1314;

// The catalogue's and the template's paths in the program's directory.
QString CatalogFilePath();
QString CatalogTemplatePath();
QString CompactionFilePath();

// Start-up's file phase: sets gDatabasePath; when the catalogue is missing,
// puts back the compacted copy an interrupted compaction left, or else
// installs it from the template; sets aside a log that belongs to no
// catalogue in place; asks to make a hidden or read-only catalogue
// accessible; raises 1309, 1310, 1312 or 1313 (source: the executable's
// name) when the file cannot be used.
void InstallCatalogFile();

// Start-up's connect step: the file's attributes become archive alone and
// it gets the in-use signature. A log beside a file at rest was left by
// another catalogue: it is set aside, never applied.
void PrepareCatalogFile();

// Start-up's open step: gDatabasePassword from the setting, then
// OpenMainDatabase, then the end of a label widening left half done. A
// damaged catalogue raises 1314 and keeps the signature it had. The pages
// are checked while start-up reads on: AwaitCatalogCheck gives the verdict.
void OpenCatalog();

// The end of start-up's check of the catalogue's pages: a damaged one raises
// 1314 as OpenCatalog does (gDatabase is let go), one SQLite cannot read its
// open error; nothing when the pages are sound or no check ran.
void AwaitCatalogCheck();

// Finishes a widening of the label column that stopped after its third or
// fifth step; a failure leaves templabel and is raised.
void FinishLabelWidening();

// Writes the signature at bytes 4 to 18: mode 1 "Standard Jet DF", 2
// "Standard Jet DB". Only a file that already carries one of the two is
// written; any other file is refused with the engine's "Unrecognized
// database format" error and left as it is. Errors of the file go to the caller.
void SetJetSignature(const QString& path, int32_t mode);

// Opens gDatabasePath exclusively, read-write, with gDatabasePassword into gDatabase.
void OpenMainDatabase(dao::PageCheck check = dao::PageCheck::AtOpen);

// Fills the eight column-size variables from the open catalogue.
void ReadFieldSizes();

// Rebuilds a column of title as a text column of the given size, keeping its
// values. All six steps form one transaction: a failure leaves the old column.
void WidenTitleColumn(const QString& column, int16_t size);

// Compacts the closed catalogue sSource into the new file sDest with the
// same password. Returns "" on success, else each engine error as
// number "|" description TAB.
QString CompactDatabaseFile(const QString& source, const QString& dest, const QString& password);

// The compaction of the main catalogue: the file a link points at, and the
// compaction file beside it.
QString CatalogRealPath();
QString CompactionFilePathFor(const QString& realCatalog);

// Puts the compacted file in the catalogue's place in one step, so that
// there is never a moment without a catalogue file.
void ReplaceWithCompacted(const QString& compacted, const QString& catalog);
