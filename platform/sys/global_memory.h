#pragma once

#include <cstddef>
#include <cstdint>

// Movable memory blocks known by a handle, locked to reach their bytes.
using HGLOBAL = intptr_t;

constexpr uint32_t GMEM_FIXED = 0x0;
constexpr uint32_t GMEM_MOVEABLE = 0x2;
constexpr uint32_t GMEM_ZEROINIT = 0x40;
constexpr uint32_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// 0 (last error: not enough memory) when the block cannot be had.
HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
// The block's address, counting one more lock; nullptr for an unknown handle.
void* GlobalLock(HGLOBAL mem);
// False once the last lock is gone (or for an unknown handle).
bool GlobalUnlock(HGLOBAL mem);
// 0 when freed; the handle itself for an unknown one.
HGLOBAL GlobalFree(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);
// The locks a block holds now.
int GlobalLockCount(HGLOBAL mem);
