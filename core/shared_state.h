#pragma once

// The program's shared state: one instance of each for the whole run, all
// used on the user-interface thread.

#include "platform/dao/dao.h"

#include <QByteArray>
#include <QChar>
#include <QString>

#include <cstdint>

// Fixed identifiers.
constexpr int32_t AudioPlatformId = 1;       // audio CDs: track rows, vendors are artists
constexpr int32_t ListingPlatformId = 3;     // titles that carry a listing
constexpr int32_t BuiltInPlatformCount = 5;  // platforms 1 to 5 cannot be deleted
constexpr int32_t DefaultMediatypeId = 1;    // media type of titles the CD-player imports add
constexpr int32_t DefaultDeviceTypeId = 1;   // device type of titles and new media types

// A text of exactly one NUL character: "no value" in a title's text columns.
inline const QString NoValueMarker = QString(QChar(0));

// The open catalogue and the titles behind the title list.
extern dao::DatabasePtr gDatabase;
extern dao::RecordsetPtr gTitles;

extern QString gSQL;              // the statement behind gTitles
extern dao::Params gSQLParams;    // the values bound to gSQL's marks
extern QString gSearchSQL;        // the stored search; empty when there is none
extern dao::Params gSearchParams; // the values bound to gSearchSQL's marks (the user's texts)
extern QString gDatabasePath;     // full path of the catalogue file
extern QString gDatabasePassword; // the database password (never logged or shown)

// The folder selection.
extern QString gSelectedKey;      // key of the selected folder
extern int32_t gSelectedIndex;     // 1-based position of the selected folder (1 the root, 0 none)
extern QString gLastKey;          // folder whose titles were last asked for; "forcechange" forces a reload

// The title editor's mode.
extern bool gAddingTitle;
extern bool gEditingTitle;
extern int32_t gCurrentTitleId;   // idcd the title commands and the editor act on

// Column sizes read at start-up.
extern uint8_t gMaxLenTitle;
extern uint8_t gMaxLenLabel;
extern uint8_t gMaxLenPlatform;
extern uint8_t gMaxLenType;
extern uint8_t gMaxLenSpecific;
extern uint8_t gMaxLenMediatype;
extern uint8_t gMaxLenVendor;
extern uint8_t gMaxLenTrackName;

// Change flags and texts.
extern bool gTreeChanged;         // the folder tree must be rebuilt
extern bool gListChanged;         // the title list must be reloaded
extern QString gItemCountText;    // "00000 item(s) found", template of the status-bar count
extern bool gAbortStartup;        // start-up did not complete
extern bool gUpdateInProgress;    // the live update is running
extern QString gUpdaterPath;      // full path of the downloaded updater
extern QByteArray gUpdaterManifest;  // the updater's signed manifest, from the update INI
extern QByteArray gUpdaterSignature; // its signature
extern QString gUpdaterVersion;      // the version the update INI announced

// Puts every shared variable back to its starting value (empty, False, 0),
// releasing gTitles and closing gDatabase. For tests.
void ResetSharedState();
