// The handle table, of generation slots (platform/generation_slots.h): a
// window's handle and owner thread can be read without the lock, so a
// thread posting to its own window finds its queue that way. A window's
// thread is stored before its handle, and only that thread destroys it: a
// thread that reads a live handle and then its own id in the slot holds a
// window that cannot go while it looks.
#include <atomic>

#include "platform/generation_slots.h"
#include "platform/window/window_internal.h"

namespace platform::window_detail {
namespace {
struct Slot {
  std::atomic<HWND> handle{0};       // 0 when free
  std::atomic<uint32_t> thread{0};   // of the window, stored before its handle
  Window *window = nullptr;          // under the lock
  uint32_t generation = 0;           // of the handle last given out
};

struct Table {
  std::mutex lock;
  GenerationSlots<Slot> slots;
  int windows = 0;
};

// Never destroyed: threads that end after static destruction began still
// take their windows out of it. Built into its callers: a post to a window
// of the calling thread looks here first.
[[gnu::always_inline]] inline Table &TheTable() {
  static Table *table = new Table;
  return *table;
}
}  // namespace

std::mutex &WindowLock() { return TheTable().lock; }

Window *FindWindow(HWND handle) {
  const Slot *slot = TheTable().slots.Live(handle);
  return slot ? slot->window : nullptr;
}

HWND AddWindow(std::unique_ptr<Window> window) {
  Table &t = TheTable();
  const uint32_t index = t.slots.Take();
  if (index == 0) return 0;
  Slot *slot = t.slots.At(index);
  const HWND handle = t.slots.NextHandle(index);
  window->handle = handle;
  slot->thread.store(window->thread, std::memory_order_relaxed);
  slot->window = window.release();
  slot->handle.store(handle, std::memory_order_release);
  ++t.windows;
  return handle;
}

std::unique_ptr<Window> RemoveWindow(HWND handle) {
  Table &t = TheTable();
  Slot *slot = t.slots.Live(handle);
  if (!slot || !slot->window) return nullptr;
  Window *window = slot->window;
  slot->handle.store(0, std::memory_order_release);
  slot->window = nullptr;
  t.slots.Give(handle);
  --t.windows;
  return std::unique_ptr<Window>(window);
}

MessageQueue *OwnWindowQueue(HWND handle) {
  const Slot *slot = TheTable().slots.Live(handle);
  if (!slot) return nullptr;
  // A thread with a window has made its queue, which holds its id.
  MessageQueue *own = CurrentQueueIfMade();
  return own && slot->thread.load(std::memory_order_relaxed) == own->thread ? own : nullptr;
}

std::vector<HWND> LiveWindows() {
  std::vector<HWND> handles;
  const GenerationSlots<Slot> &slots = TheTable().slots;
  for (uint32_t index = 1; index < slots.End(); ++index)
    if (const Window *w = slots.At(index)->window) handles.push_back(w->handle);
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
  return WindowObjectCounts{WindowCount(), ClassCount(), QueueCount(), TimerCount(), PropertyCount(), CursorCount()};
}
}  // namespace platform
