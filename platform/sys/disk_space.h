#pragma once

#include <QString>

// The bytes free for the user on the file system that holds a path (the
// nearest folder of it that exists); 0 when that cannot be read.
double DiskFreeBytes(const QString& path);
