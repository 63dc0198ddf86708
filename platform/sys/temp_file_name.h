#pragma once

#include <QString>

// A unique temporary file name in a folder: creates a new, empty file named
// from the first three characters of prefix, six characters that make it
// unique and the extension ".tmp", and returns its path. An empty folder
// means the current folder. Errors go to the caller: 76 when the folder is
// missing, 75 when no file can be made there.
QString GetTempFileName(const QString& folder, const QString& prefix);
