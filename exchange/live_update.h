#pragma once

#include <QString>

// The live update's address and INI helpers (frmDownload::Update is the
// update itself).

// The update INI's address: the UpdateServer setting (its scheme included;
// a bare host name gets "https://") followed by "/software/updates/corvale.ini".
QString UpdateIniUrl();

// The updater's file name from the INI's "filename" value: only the text
// after its last "\", "/" or ":", and that only when it is 1 to 64 of the
// characters A-Z, a-z, 0-9, ".", "_" and "-", not "." or "..", and does not
// begin with "-"; any other value gives "CorvaleUpdate.exe".
QString UpdaterFileName(const QString& sIniValue);

// Whether the updater's address may be used: http or https with a host, and
// https whenever the update INI came over https.
bool UpdaterUrlAllowed(const QString& updaterUrl, const QString& iniUrl);
