// The table of drawing objects.
//
// A handle is a slot index (1 to 65535, low 16 bits) and the slot's
// generation (1 to 32767, bits 16 to 30). A freed slot's next object gets
// the next generation, so an old handle no longer matches and is refused
// before anything of its object is read; the object's type is checked the
// same way, so a handle of another type is refused too.
//
// Slots come in blocks that are made when needed and never freed. One lock
// guards adding and removing objects and the counts of their holders;
// finding an object takes no lock, as every drawing call finds its context
// and objects: the slot's handle is read, then its object, and a slot is
// emptied handle first. An object is used by one thread at a time, as a
// device context is; deleting an object another thread draws with is the
// caller's fault, as it is with the device contexts themselves.
#include <array>
#include <atomic>
#include <mutex>
#include <new>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
constexpr uint32_t kBlockSize = 256;
constexpr uint32_t kBlockCount = 256;  // slot 0 of block 0 is never used
constexpr uint32_t kIndexMask = 0xFFFF;
constexpr uint32_t kGenerationShift = 16;
constexpr uint32_t kMaxGeneration = 0x7FFF;
constexpr size_t kTypeCount = size_t(GdiType::kFont) + 1;

struct Slot {
  std::atomic<HGDIOBJ> handle{0};  // 0 when free
  std::atomic<GdiObject *> object{nullptr};
  uint32_t generation = 0;  // of the handle last given out, under the lock
};

struct Table {
  std::mutex lock;
  std::atomic<Slot *> blocks[kBlockCount] = {};
  std::vector<uint32_t> freeSlots;
  uint32_t nextUnused = 1;
  std::array<int, kTypeCount> live{};
};

// Never destroyed: objects may be freed by static destructors of others.
[[gnu::always_inline]] inline Table &TheTable() {
  static Table *table = new Table;
  return *table;
}

[[gnu::always_inline]] inline Slot *SlotAt(Table &t, uint32_t index) {
  Slot *block = t.blocks[index / kBlockSize].load(std::memory_order_acquire);
  return block ? &block[index % kBlockSize] : nullptr;
}

// The object of a live handle, or null.
[[gnu::always_inline]] inline GdiObject *Live(Table &t, HGDIOBJ handle) {
  const uint32_t index = handle & kIndexMask;
  const uint32_t generation = handle >> kGenerationShift;
  if (index == 0 || generation == 0 || generation > kMaxGeneration) return nullptr;
  Slot *slot = SlotAt(t, index);
  if (!slot || slot->handle.load(std::memory_order_acquire) != handle) return nullptr;
  return slot->object.load(std::memory_order_acquire);
}

// Under the lock: an index whose slot exists, or 0 when none is left.
uint32_t TakeIndex(Table &t) {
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

HGDIOBJ Add(std::unique_ptr<GdiObject> object, bool stock) {
  if (!object) return 0;
  Table &t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  const uint32_t index = TakeIndex(t);
  if (index == 0) return 0;
  Slot &slot = *SlotAt(t, index);
  slot.generation = slot.generation % kMaxGeneration + 1;
  object->stock = stock;
  if (!stock) ++t.live[size_t(object->type)];
  const HGDIOBJ handle = slot.generation << kGenerationShift | index;
  slot.object.store(object.release(), std::memory_order_release);
  slot.handle.store(handle, std::memory_order_release);
  return handle;
}
}  // namespace

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) { return Add(std::move(object), false); }
HGDIOBJ AddStockObject(std::unique_ptr<GdiObject> object) { return Add(std::move(object), true); }

GdiObject *FindObject(HGDIOBJ handle, GdiType type) {
  GdiObject *object = Live(TheTable(), handle);
  return object && object->type == type ? object : nullptr;
}

GdiType TypeOf(HGDIOBJ handle) {
  const GdiObject *object = Live(TheTable(), handle);
  return object ? object->type : GdiType::kNone;
}

bool RemoveObject(HGDIOBJ handle) {
  std::unique_ptr<GdiObject> gone;
  {
    Table &t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    GdiObject *object = Live(t, handle);
    if (!object || object->stock || object->selections > 0) return false;
    Slot &slot = *SlotAt(t, handle & kIndexMask);
    slot.handle.store(0, std::memory_order_release);
    slot.object.store(nullptr, std::memory_order_release);
    --t.live[size_t(object->type)];
    gone.reset(object);
    t.freeSlots.push_back(handle & kIndexMask);
  }
  return true;  // freed outside the lock: a context lets go of what it holds
}

int LiveObjects(GdiType type) {
  Table &t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.live[size_t(type)];
}

bool HoldObject(HGDIOBJ handle) {
  Table &t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  GdiObject *object = Live(t, handle);
  if (!object) return false;
  ++object->selections;
  return true;
}

void LetObject(HGDIOBJ handle) {
  Table &t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (GdiObject *object = Live(t, handle); object && object->selections > 0) --object->selections;
}
}  // namespace platform::gdi_detail
