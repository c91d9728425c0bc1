// Global memory blocks in generation slots, under one lock.
#include "platform/clipboard/global_memory.h"

#include <cstring>
#include <mutex>

#include "platform/generation_slots.h"
#include "platform/memory/pool.h"

namespace platform {
namespace {
struct GlobalBlock {
  std::atomic<uint32_t> handle{0};
  uint32_t generation = 0;
  uint8_t *bytes = nullptr;
  size_t size = 0;
  uint32_t locks = 0;
};

struct GlobalTable {
  std::mutex lock;
  GenerationSlots<GlobalBlock> slots;
};

GlobalTable &Table() {
  static GlobalTable *table = new GlobalTable;  // outlives every static user
  return *table;
}
}  // namespace

HGLOBAL GlobalAlloc(uint32_t flags, size_t bytes) {
  if (bytes > kGlobalMemoryLimit) return 0;
  // One byte at least, so a block of 0 bytes still has an address to lock.
  // The pool keeps the pages of a large block freed a moment ago for the
  // next one (a clipboard's text replaced by the next): fresh pages cost
  // more to fault in than the bytes cost to copy.
  uint8_t *memory = static_cast<uint8_t *>(PoolAlloc(bytes + 1));
  if (!memory) return 0;
  if (flags & GMEM_ZEROINIT) memset(memory, 0, bytes + 1);
  GlobalTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const uint32_t index = table.slots.Take();
  if (!index) {
    PoolFreeSized(memory, bytes + 1);
    return 0;
  }
  GlobalBlock &block = *table.slots.At(index);
  block.bytes = memory;
  block.size = bytes;
  block.locks = 0;
  const uint32_t handle = table.slots.NextHandle(index);
  block.handle.store(handle, std::memory_order_release);
  return handle;
}

void *GlobalLock(HGLOBAL handle) {
  GlobalTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  GlobalBlock *block = table.slots.Live(handle);
  if (!block) return nullptr;
  ++block->locks;
  return block->bytes;
}

bool GlobalUnlock(HGLOBAL handle) {
  GlobalTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  GlobalBlock *block = table.slots.Live(handle);
  if (!block || block->locks == 0) return false;
  return --block->locks > 0;
}

size_t GlobalSize(HGLOBAL handle) {
  GlobalTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  const GlobalBlock *block = table.slots.Live(handle);
  return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL handle) {
  GlobalTable &table = Table();
  std::lock_guard<std::mutex> hold(table.lock);
  GlobalBlock *block = table.slots.Live(handle);
  if (!block) return handle;
  block->handle.store(0, std::memory_order_release);
  PoolFreeSized(block->bytes, block->size + 1);
  block->bytes = nullptr;
  block->size = 0;
  table.slots.Give(handle);
  return 0;
}

HGLOBAL GlobalCopyOf(const void *bytes, size_t size) {
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return 0;
  if (size > 0) {
    memcpy(GlobalLock(block), bytes, size);
    GlobalUnlock(block);
  }
  return block;
}
}  // namespace platform
