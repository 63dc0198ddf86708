/*
 * Holds one global memory block at a time: allocating or taking a handle frees the one before, and
 * m_lPtr, non-zero while locked, keeps lock and unlock calls paired.
 */
#include "kit/memory_block.h"

cMemory::~cMemory()
{
    FreeMemory();
}

void cMemory::SetHandle(HGLOBAL hMem)
{
    FreeMemory();
    m_hMem = hMem;
}

intptr_t cMemory::Pointer()
{
    LockMemory();
    return m_lPtr;
}

int64_t cMemory::Size() const
{
    return m_hMem ? int64_t(GlobalSize(m_hMem)) : 0;
}

bool cMemory::AllocateMemory(int64_t lSize, uint32_t dwFlags)
{
    FreeMemory();
    if (lSize < 0)
        return false;
    m_hMem = GlobalAlloc(dwFlags, size_t(lSize));
    return m_hMem != 0;
}

bool cMemory::LockMemory()
{
    if (!m_hMem || m_lPtr)
        return false;
    m_lPtr = intptr_t(GlobalLock(m_hMem));
    return m_lPtr != 0;
}

void cMemory::UnlockMemory()
{
    if (m_hMem && m_lPtr) {
        GlobalUnlock(m_hMem);
        m_lPtr = 0;
    }
}

void cMemory::FreeMemory()
{
    if (!m_hMem)
        return;
    UnlockMemory();
    GlobalFree(m_hMem);
    m_hMem = 0;
}

void cMemory::ReleaseDontFreeMemory()
{
    // Unlocking comes first because UnlockMemory does nothing once m_hMem is zero.
    UnlockMemory();
    m_hMem = 0;
}
