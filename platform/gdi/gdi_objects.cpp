// The table of drawing objects, of generation slots
// (platform/generation_slots.h): a stale handle, or one never given out, is
// refused before anything of its object is read; the object's type is
// checked too, so a handle of another type is refused the same way.
//
// One lock guards adding and removing objects and the counts of their
// holders; finding an object takes no lock, as every drawing call finds its
// context and objects: the slot's handle is read, then its object, and a
// slot is emptied handle first. An object is used by one thread at a time,
// as a device context is; deleting an object another thread draws with is
// the caller's fault, as it is with the device contexts themselves.
#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>

#include "platform/generation_slots.h"
#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
constexpr size_t kTypeCount = size_t(GdiType::kMetaFile) + 1;

struct Slot {
  std::atomic<HGDIOBJ> handle{0};  // 0 when free
  std::atomic<GdiObject *> object{nullptr};
  uint32_t generation = 0;  // of the handle last given out, under the lock
};

struct Table {
  std::mutex lock;
  GenerationSlots<Slot> slots;
  std::array<int, kTypeCount> live{};
};

// Never destroyed: objects may be freed by static destructors of others.
[[gnu::always_inline]] inline Table &TheTable() {
  static Table *table = new Table;
  return *table;
}

// The object of a live handle, or null.
[[gnu::always_inline]] inline GdiObject *Live(Table &t, HGDIOBJ handle) {
  const Slot *slot = t.slots.Live(handle);
  return slot ? slot->object.load(std::memory_order_acquire) : nullptr;
}

HGDIOBJ Add(std::unique_ptr<GdiObject> object, bool stock) {
  if (!object) return 0;
  Table &t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  const uint32_t index = t.slots.Take();
  if (index == 0) return 0;
  Slot &slot = *t.slots.At(index);
  const HGDIOBJ handle = t.slots.NextHandle(index);
  object->stock = stock;
  if (!stock) ++t.live[size_t(object->type)];
  slot.object.store(object.release(), std::memory_order_release);
  slot.handle.store(handle, std::memory_order_release);
  return handle;
}
}  // namespace

HGDIOBJ AddObject(std::unique_ptr<GdiObject> object) {
  NoteWork();
  return Add(std::move(object), false);
}
HGDIOBJ AddStockObject(std::unique_ptr<GdiObject> object) { return Add(std::move(object), true); }

GdiObject *FindObject(HGDIOBJ handle, GdiType type) {
  GdiObject *object = Live(TheTable(), handle);
  return object && object->type == type ? object : nullptr;
}

GdiType TypeOf(HGDIOBJ handle) {
  const GdiObject *object = Live(TheTable(), handle);
  return object ? object->type : GdiType::kNone;
}

namespace {
std::atomic<uint64_t> gWork{0};
}  // namespace

void NoteWork() { gWork.fetch_add(1, std::memory_order_relaxed); }
uint64_t Work() { return gWork.load(std::memory_order_relaxed); }

bool RemoveObject(HGDIOBJ handle) {
  std::unique_ptr<GdiObject> gone;
  {
    Table &t = TheTable();
    std::lock_guard<std::mutex> hold(t.lock);
    GdiObject *object = Live(t, handle);
    if (!object || object->stock || object->selections > 0) return false;
    Slot &slot = *t.slots.Live(handle);
    slot.handle.store(0, std::memory_order_release);
    slot.object.store(nullptr, std::memory_order_release);
    --t.live[size_t(object->type)];
    gone.reset(object);
    t.slots.Give(handle);
  }
  return true;  // freed outside the lock: a context lets go of what it holds
}

int LiveObjects(GdiType type) {
  Table &t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  return t.live[size_t(type)];
}

// A stock object is never removed, so its holds are not counted: every
// context made and deleted holds and lets go of the stock pen, brush and
// palette, and these take no lock.
namespace {
// Under the table's lock: one hold more, or one less, of a live object.
void CountHold(GdiObject &object) {
  if (!object.stock) ++object.selections;
}
void CountLet(GdiObject *object) {
  if (object && !object->stock && object->selections > 0) --object->selections;
}
}  // namespace

bool HoldObject(HGDIOBJ handle) {
  Table &t = TheTable();
  if (const GdiObject *object = Live(t, handle); object && object->stock) return true;
  std::lock_guard<std::mutex> hold(t.lock);
  GdiObject *object = Live(t, handle);
  if (!object) return false;
  CountHold(*object);
  return true;
}

void LetObject(HGDIOBJ handle) { LetObjects({handle}); }

void LetObjects(std::initializer_list<HGDIOBJ> handles) {
  Table &t = TheTable();
  const bool anyCounted = std::any_of(handles.begin(), handles.end(), [&t](HGDIOBJ handle) {
    const GdiObject *object = Live(t, handle);
    return object && !object->stock;
  });
  if (!anyCounted) return;
  std::lock_guard<std::mutex> hold(t.lock);
  for (const HGDIOBJ handle : handles) CountLet(Live(t, handle));
}

bool ReplaceHeldPair(const HGDIOBJ (&held)[2], const HGDIOBJ (&let)[2]) {
  Table &t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  GdiObject *taken[2] = {Live(t, held[0]), Live(t, held[1])};
  if (!taken[0] || !taken[1]) return false;
  for (GdiObject *object : taken) CountHold(*object);
  for (HGDIOBJ handle : let) CountLet(Live(t, handle));
  return true;
}
}  // namespace platform::gdi_detail
