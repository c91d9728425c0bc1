// Movable global memory: blocks named by handles rather than addresses,
// which a caller locks to reach the bytes and unlocks again. The clipboard
// takes its data in such blocks and hands them out the same way.
//
// A handle is a slot index with a generation (platform/generation_slots.h):
// the handle of a freed block is refused, never followed. Blocks never move
// here, but a caller still locks before it touches the bytes, so the lock
// count tells whether a block is in use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {
using HGLOBAL = uint32_t;  // 0: none

constexpr uint32_t GMEM_FIXED = 0x0000;
constexpr uint32_t GMEM_MOVEABLE = 0x0002;
constexpr uint32_t GMEM_ZEROINIT = 0x0040;

// A block of the size (0 bytes allowed); 0 when memory is short or the
// size is past kGlobalMemoryLimit. Unless GMEM_ZEROINIT is given the bytes
// are left as the allocator gives them.
constexpr size_t kGlobalMemoryLimit = size_t(256) << 20;
[[nodiscard]] HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes);
// The block's bytes, its lock count raised; null for a stale handle.
void *GlobalLock(HGLOBAL block);
// Lowers the lock count; true while the block stays locked.
bool GlobalUnlock(HGLOBAL block);
// The block's size; 0 for a stale handle.
size_t GlobalSize(HGLOBAL block);
// Frees the block: 0 when done, else the handle (a stale one).
HGLOBAL GlobalFree(HGLOBAL block);
// A moveable block holding a copy of the bytes; 0 as GlobalAlloc.
[[nodiscard]] HGLOBAL GlobalCopyOf(const void *bytes, size_t size);
}  // namespace platform
