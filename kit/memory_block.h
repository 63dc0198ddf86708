#pragma once

#include <cstdint>

#include "platform/sys/global_memory.h"

// One memory block of the system, owned and freed when the object ends.
class cMemory {
public:
    cMemory() = default;
    ~cMemory();
    cMemory(const cMemory&) = delete;
    cMemory& operator=(const cMemory&) = delete;

    HGLOBAL Handle() const { return m_hMem; }
    // A new handle: the block held so far is freed first.
    void SetHandle(HGLOBAL hMem);
    // The block's address, locking it first when it is not locked; 0 when
    // there is no block.
    intptr_t Pointer();
    // The block's size in bytes; 0 when there is none.
    int64_t Size() const;

    // Frees the block held so far and allocates a new one; true when one was had.
    bool AllocateMemory(int64_t lSize, uint32_t dwFlags);
    // True only when this call locked the block.
    bool LockMemory();
    void UnlockMemory();
    void FreeMemory();
    // Unlocks the block and forgets it without freeing it (its owner is now
    // the system).
    void ReleaseDontFreeMemory();

private:
    HGLOBAL m_hMem = 0;
    intptr_t m_lPtr = 0;
};
