#pragma once

#include <QString>

#include <cstdint>

// The calling thread's last system error, as the Windows-like calls of this
// layer leave it, and the system's message text for such a code.
constexpr uint32_t ERROR_SUCCESS = 0;
constexpr uint32_t ERROR_INVALID_FUNCTION = 1;
constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
constexpr uint32_t ERROR_ACCESS_DENIED = 5;
constexpr uint32_t ERROR_INVALID_HANDLE = 6;
constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr uint32_t ERROR_MOD_NOT_FOUND = 126;

uint32_t GetLastError();
void SetLastError(uint32_t code);

// The message text of a code (ending in CR LF, as the system's does); empty
// for a code the table does not hold.
QString SystemMessageText(uint32_t code);
