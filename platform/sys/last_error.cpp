/*
 * Keeps one error code per thread and looks up message texts for such codes. The calls of this
 * layer that set it on failure, such as GlobalLock and LoadLibrary, do not clear it on success, so
 * read it only after a call has reported failure.
 */
#include "platform/sys/last_error.h"

namespace {

thread_local uint32_t lastError = 0;

struct Message {
    uint32_t code;
    const char* text;
};
constexpr Message kMessages[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, "Incorrect function."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough storage is available to process this command."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
};

} // namespace

uint32_t GetLastError()
{
    return lastError;
}

void SetLastError(uint32_t code)
{
    lastError = code;
}

QString SystemMessageText(uint32_t code)
{
    // A code added to the header needs its own row in the table, or its text comes back empty.
    for (const Message& m : kMessages)
        if (m.code == code)
            return QString::fromLatin1(m.text) + QStringLiteral("\r\n");
    return {};
}
