// The handle table. A handle is a slot index (1 to 65535, low 16 bits) and
// the slot's generation (1 to 32767, bits 16 to 30): a freed slot's next
// window gets the next generation, so an old handle no longer matches.
//
// Slots come in blocks that are made when needed and never freed, so a
// slot's handle and owner thread can be read without the lock: a thread
// posting to its own window finds its queue that way. A window's thread is
// stored before its handle, and only that thread destroys it: a thread that
// reads a live handle and then its own id in the slot holds a window that
// cannot go while it looks.
#include <atomic>
#include <new>

#include "platform/threads/os_thread.h"
#include "platform/window/window_internal.h"

namespace platform::window_detail {
namespace {
constexpr uint32_t kBlockSize = 256;
constexpr uint32_t kBlockCount = 256;  // slot 0 of block 0 is never used
constexpr uint32_t kIndexMask = 0xFFFF;
constexpr uint32_t kGenerationShift = 16;
constexpr uint32_t kMaxGeneration = 0x7FFF;

struct Slot {
  std::atomic<HWND> handle{0};       // 0 when free
  std::atomic<uint32_t> thread{0};   // of the window, stored before its handle
  Window *window = nullptr;          // under the lock
  uint32_t generation = 0;           // of the handle last given out
};

struct Table {
  std::mutex lock;
  std::atomic<Slot *> blocks[kBlockCount] = {};
  std::vector<uint32_t> freeSlots;
  uint32_t nextUnused = 1;
  int windows = 0;
};

// Never destroyed: threads that end after static destruction began still
// take their windows out of it.
Table &TheTable() {
  static Table *table = new Table;
  return *table;
}

[[gnu::always_inline]] inline Slot *SlotAt(uint32_t index) {
  Slot *block = TheTable().blocks[index / kBlockSize].load(std::memory_order_acquire);
  return block ? &block[index % kBlockSize] : nullptr;
}

// Under the lock: an index whose slot exists, or 0 when none is left.
uint32_t TakeIndex() {
  Table &t = TheTable();
  if (!t.freeSlots.empty()) {
    const uint32_t index = t.freeSlots.back();
    t.freeSlots.pop_back();
    return index;
  }
  if (t.nextUnused > kIndexMask) return 0;
  const uint32_t index = t.nextUnused;
  if (!t.blocks[index / kBlockSize].load(std::memory_order_relaxed)) {
    Slot *block = new (std::nothrow) Slot[kBlockSize];
    if (!block) return 0;
    t.blocks[index / kBlockSize].store(block, std::memory_order_release);
  }
  ++t.nextUnused;
  return index;
}
}  // namespace

std::mutex &WindowLock() { return TheTable().lock; }

Window *FindWindow(HWND handle) {
  const uint32_t index = handle & kIndexMask;
  if (index == 0 || handle >> kGenerationShift == 0 || handle >> kGenerationShift > kMaxGeneration) return nullptr;
  Slot *slot = SlotAt(index);
  if (!slot || !slot->window || slot->window->handle != handle) return nullptr;
  return slot->window;
}

HWND AddWindow(std::unique_ptr<Window> window) {
  const uint32_t index = TakeIndex();
  if (index == 0) return 0;
  Slot *slot = SlotAt(index);
  slot->generation = slot->generation % kMaxGeneration + 1;
  const HWND handle = slot->generation << kGenerationShift | index;
  window->handle = handle;
  slot->thread.store(window->thread, std::memory_order_relaxed);
  slot->handle.store(handle, std::memory_order_release);
  slot->window = window.release();
  ++TheTable().windows;
  return handle;
}

std::unique_ptr<Window> RemoveWindow(HWND handle) {
  Window *window = FindWindow(handle);
  if (!window) return nullptr;
  Slot *slot = SlotAt(handle & kIndexMask);
  slot->handle.store(0, std::memory_order_release);
  slot->window = nullptr;
  TheTable().freeSlots.push_back(handle & kIndexMask);
  --TheTable().windows;
  return std::unique_ptr<Window>(window);
}

MessageQueue *OwnWindowQueue(HWND handle) {
  Slot *slot = SlotAt(handle & kIndexMask);
  if (!slot || handle == 0 || slot->handle.load(std::memory_order_acquire) != handle) return nullptr;
  return slot->thread.load(std::memory_order_relaxed) == OsThreadId() ? CurrentQueue() : nullptr;
}

std::vector<HWND> LiveWindows() {
  std::vector<HWND> handles;
  for (uint32_t index = 1; index < TheTable().nextUnused; ++index)
    if (const Window *w = SlotAt(index)->window) handles.push_back(w->handle);
  return handles;
}

int WindowCount() {
  std::lock_guard<std::mutex> hold(WindowLock());
  return TheTable().windows;
}
}  // namespace platform::window_detail

namespace platform {
WindowObjectCounts GetWindowObjectCounts() {
  using namespace window_detail;
  return WindowObjectCounts{WindowCount(), ClassCount(), QueueCount(), TimerCount(), PropertyCount()};
}
}  // namespace platform
