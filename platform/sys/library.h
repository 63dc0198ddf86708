#pragma once

#include <QString>

#include <cstdint>

// Shared libraries loaded by path (dlopen) and known by a small positive
// handle, so that it fits where a 32-bit module handle is kept.
// 0 (last error: module not found) when the library cannot be loaded.
int32_t LoadLibrary(const QString& path);
// False for a handle that names no loaded library.
bool FreeLibrary(int32_t module);
