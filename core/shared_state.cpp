/*
 * Defines the one instance of each shared variable and the routine that puts them all back. The
 * starting values appear twice, here and in ResetSharedState, so a new variable needs an entry in
 * both places.
 */
#include "core/shared_state.h"

dao::DatabasePtr gDatabase;
dao::RecordsetPtr gTitles;

QString gSQL;
dao::Params gSQLParams;
QString gSearchSQL;
dao::Params gSearchParams;
QString gDatabasePath;
QString gDatabasePassword;

QString gSelectedKey;
int32_t gSelectedIndex = 0;
QString gLastKey;

bool gAddingTitle = false;
bool gEditingTitle = false;
int32_t gCurrentTitleId = 0;

// Eight bits hold sizes up to 255; a larger number would wrap round when stored.
uint8_t gMaxLenTitle = 0;
uint8_t gMaxLenLabel = 0;
uint8_t gMaxLenPlatform = 0;
uint8_t gMaxLenType = 0;
uint8_t gMaxLenSpecific = 0;
uint8_t gMaxLenMediatype = 0;
uint8_t gMaxLenVendor = 0;
uint8_t gMaxLenTrackName = 0;

bool gTreeChanged = false;
bool gListChanged = false;
QString gItemCountText;
bool gAbortStartup = false;
bool gUpdateInProgress = false;
QString gUpdaterPath;
QByteArray gUpdaterManifest;
QByteArray gUpdaterSignature;
QString gUpdaterVersion;

void ResetSharedState()
{
    // The recordset is released before its database is closed, so that this reference does not
    // outlive the connection. Without an open catalogue gDatabase is null and Close is skipped.
    gTitles.reset();
    if (gDatabase)
        gDatabase->Close();
    gDatabase.reset();
    // Each statement is cleared together with its values, as leftover values would not match the
    // marks of the next statement.
    gSQL.clear();
    gSQLParams.clear();
    gSearchSQL.clear();
    gSearchParams.clear();
    gDatabasePath.clear();
    gDatabasePassword.clear();
    gSelectedKey.clear();
    gSelectedIndex = 0;
    gLastKey.clear();
    gAddingTitle = false;
    gEditingTitle = false;
    gCurrentTitleId = 0;
    gMaxLenTitle = gMaxLenLabel = gMaxLenPlatform = gMaxLenType = 0;
    gMaxLenSpecific = gMaxLenMediatype = gMaxLenVendor = gMaxLenTrackName = 0;
    gTreeChanged = false;
    gListChanged = false;
    gItemCountText.clear();
    gAbortStartup = false;
    gUpdateInProgress = false;
    gUpdaterPath.clear();
    gUpdaterManifest.clear();
    gUpdaterSignature.clear();
    gUpdaterVersion.clear();
}
