/*
 * Serves movable memory blocks out of one process-wide map keyed by handle; the map has no mutex
 * of its own. The handle from GlobalAlloc leads the other calls to the block until GlobalFree
 * erases it. Locks are only counted: GlobalFree does not look at the count before it releases the
 * bytes.
 */
#include "platform/sys/global_memory.h"

#include "platform/sys/last_error.h"

#include <map>
#include <new>
#include <vector>

namespace {

struct Block {
    std::vector<unsigned char> bytes;
    int locks = 0;
};

std::map<HGLOBAL, Block>& blocks()
{
    static std::map<HGLOBAL, Block> b;
    return b;
}

} // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes)
{
    (void)flags;  // every block is zeroed and movable here
    static HGLOBAL next = 0x1000;
    try {
        Block block;
        block.bytes.assign(bytes, 0);
        // Stepped before use, so the first handle is 0x1004 and 0 stays free to mean failure.
        next += 4;
        blocks().emplace(next, std::move(block));
        return next;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}

void* GlobalLock(HGLOBAL mem)
{
    auto it = blocks().find(mem);
    if (it == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    ++it->second.locks;
    // a block of no bytes still has an address of its own
    return it->second.bytes.empty() ? static_cast<void*>(&it->second) : it->second.bytes.data();
}

bool GlobalUnlock(HGLOBAL mem)
{
    auto it = blocks().find(mem);
    if (it == blocks().end() || it->second.locks == 0)
        return false;
    // With two locks held, the first call returns true (one is left) and the second returns false.
    return --it->second.locks > 0;
}

HGLOBAL GlobalFree(HGLOBAL mem)
{
    return blocks().erase(mem) ? 0 : mem;
}

size_t GlobalSize(HGLOBAL mem)
{
    auto it = blocks().find(mem);
    return it == blocks().end() ? 0 : it->second.bytes.size();
}

int GlobalLockCount(HGLOBAL mem)
{
    auto it = blocks().find(mem);
    return it == blocks().end() ? 0 : it->second.locks;
}
