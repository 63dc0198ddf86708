#pragma once

#include "platform/runtime/variant.h"

#include <QString>

#include <cstdint>

// Text values of a registry of our own: a per-user store (a file of mode
// 0600 named by the RegistryStore setting). Keys are full paths that begin
// with a root key's name, "HKEY_CURRENT_USER\Software\...". Key and value
// names compare without regard to case and keep the case they were made with.

constexpr uint32_t HKEY_CLASSES_ROOT = 0x80000000u;
constexpr uint32_t HKEY_CURRENT_USER = 0x80000001u;
constexpr uint32_t HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr uint32_t HKEY_USERS = 0x80000003u;
constexpr uint32_t HKEY_PERFORMANCE_DATA = 0x80000004u;
constexpr uint32_t HKEY_CURRENT_CONFIG = 0x80000005u;
constexpr uint32_t HKEY_DYN_DATA = 0x80000006u;

// The handle of a root key's name (compared exactly, case included); 0 for
// any other text.
uint32_t GetRootKeyHandle(const QString& rootName);

// Splits a full key path into its root handle and sub-key path. A path that
// ends with "\" or does not begin with "HKEY_" shows "Incorrect Format:",
// two line feeds and the path, and gives the root 0.
void ParseRegKey(const QString& keyPath, uint32_t& root, QString& subKey);

// The text value in value, and true; false (value empty) when the root is 0,
// the key does not exist or the value cannot be read (missing, or more than
// 254 characters). Leading blanks of the value are lost, and so are trailing
// blanks of a value stored without its terminating NUL.
bool GetRegValue(const QString& keyPath, const QString& valueName, QString& value);

// Creates the key and the keys above it; nothing is reported.
Variant CreateRegKey(const QString& keyPath);

// Stores a text value (with its terminating NUL) in an existing key; a
// missing key means nothing is written. Nothing is reported.
Variant SetRegValue(const QString& keyPath, const QString& valueName, const QString& value);
