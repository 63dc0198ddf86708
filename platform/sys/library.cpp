#include "platform/sys/library.h"

#include "platform/sys/last_error.h"

#include <QFile>

#include <dlfcn.h>
#include <map>

namespace {

std::map<int32_t, void*>& libraries()
{
    static std::map<int32_t, void*> l;
    return l;
}

} // namespace

int32_t LoadLibrary(const QString& path)
{
    // RTLD_NOW makes unresolved symbols fail here rather than at a later call.
    void* handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    static int32_t next = 0;
    // Counting starts at 1, as 0 means failure. Loading a path twice gives two handles, each to be
    // freed.
    libraries().emplace(++next, handle);
    return next;
}

bool FreeLibrary(int32_t module)
{
    auto it = libraries().find(module);
    if (it == libraries().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    ::dlclose(it->second);
    libraries().erase(it);
    return true;
}
