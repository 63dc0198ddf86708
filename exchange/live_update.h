#pragma once

#include <QString>

// The live update's address and INI helpers (frmDownload::Update is the
// update itself).

// The update INI's address: the UpdateServer setting (an http address; a
// bare host name gets "http://") followed by "/software/updates/corvale.ini".
QString UpdateIniUrl();

// The updater's file name from the INI's "filename" value: only the text
// after its last "\", "/" or ":"; empty gives "CorvaleUpdate.exe". "" for a
// name that could leave the update folder ("." or "..").
QString UpdaterFileName(const QString& sIniValue);
