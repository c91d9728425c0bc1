// The engine event queue.
//
// Any thread may post an engine event; only the main thread takes them,
// in its idle step, and hands them to the addressed window's event
// procedure. The queue is one relocatable AZ block:
//
//   offset 0   i32 count of entries in use
//   offset 4   i32 capacity (64 at creation; a full queue grows by a
//              quarter of its capacity, at least 16 entries)
//   offset 8   i32 slot of the first entry
//   offset 12  slots of 54 bytes, one entry each
//
// The slots form a ring: the entries, in posting order, take the slots
// from the first entry's on, going round past the last slot to slot 0.
// Taking the first entry only moves the start of the ring on, so draining
// a long queue (as many documents on the command line at start-up make)
// costs the same for every entry. An entry taken past held ones leaves a
// gap that the shorter side of the ring closes: the held entries in front
// of it move back one slot, or the entries behind it move up.
//
// An entry is an i32 delivery level followed by the 50-byte event, so a
// pointer 4 bytes into an entry is the event itself. The block has room
// for one entry more than the capacity, and never shrinks. Growing in
// proportion to the capacity keeps the copying that growth costs in
// proportion to the number of posts, however many pile up.
//
// The delivery level decides, together with the filter that the
// application installs, at which loop nesting an entry may be taken:
// 0x7FFF at any depth, 1 only at the outermost loop, 0xFFFF at any depth
// but not while tracking or in a modal dialog, and a depth-based level for
// events that belong to the poster's own loop. An entry is "held" while
// the filter says so or, for a call event, while its hold function says
// so; held entries stay in place and later ones are taken past them.
//
// Flushing does not remove entries: it turns them into null events for
// the dispose window, whose procedure ignores them (what a flushed or
// otherwise undelivered event owns, a document's path, is freed then). That keeps indices
// stable while the flush predicate runs without the lock (it may post),
// and while a flush runs no entry is taken at all.
//
// One ThMutex guards the block, the filter and the flush count. Filters
// and hold functions run with it held and must not post.
#include <algorithm>
#include <cstring>

#include "ui/ui_internal.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/thread.h"

static_assert(sizeof(void *) == 4 && sizeof(intptr_t) == 4, "events carry 32-bit pointers");

namespace {
constexpr int32 kHeaderSize = 12;
constexpr int32 kEntrySize = 4 + int32(sizeof(WEventRec));
static_assert(kEntrySize == 54);
constexpr int32 kInitialCapacity = 64;
constexpr int32 kMinGrowth = 16;

// Offsets in a call event.
constexpr int32 kCallFunction = 16;
constexpr int32 kCallArgs = 20;
constexpr int32 kCallHold = 36;

// Delivery levels.
constexpr int32 kLevelAny = 0x7FFF;
constexpr int32 kLevelOutermost = 1;
constexpr int32 kLevelNotModalValue = 0xFFFF;

UHandle gQueue;
ThMutex *gRights;
WEventFilter gFilter;
int32 gFlushing;

int32 BlockSize(int32 capacity) { return kHeaderSize + (capacity + 1) * kEntrySize; }
int32 GrownCapacity(int32 capacity) { return capacity + std::max(kMinGrowth, capacity / 4); }

int32 Count() {
  int32 v;
  std::memcpy(&v, *gQueue, 4);
  return v;
}
void SetCount(int32 v) { std::memcpy(*gQueue, &v, 4); }
int32 Capacity() {
  int32 v;
  std::memcpy(&v, *gQueue + 4, 4);
  return v;
}
void SetCapacity(int32 v) { std::memcpy(*gQueue + 4, &v, 4); }
int32 FirstSlot() {
  int32 v;
  std::memcpy(&v, *gQueue + 8, 4);
  return v;
}
void SetFirstSlot(int32 v) { std::memcpy(*gQueue + 8, &v, 4); }
uInt8 *Slot(int32 slot) { return *gQueue + kHeaderSize + slot * kEntrySize; }

// The entry at the index in posting order (0: the first queued).
uInt8 *Entry(int32 index) {
  const int32 capacity = Capacity();
  int32 slot = FirstSlot() + index;
  if (slot >= capacity) slot -= capacity;
  return Slot(slot);
}

// Makes room for more entries. The entries of a ring that goes round past
// the last slot are still in order once the slots from the first entry's
// to the old end move to the new end.
MgErr Grow() {
  const int32 capacity = Capacity();
  const int32 grown = GrownCapacity(capacity);
  if (MgErr err = AZSetHandleSize(gQueue, BlockSize(grown))) return err;
  SetCapacity(grown);
  const int32 first = FirstSlot();
  if (first + Count() > capacity) {
    const int32 moved = grown - capacity;
    std::memmove(Slot(first + moved), Slot(first), size_t((capacity - first) * kEntrySize));
    SetFirstSlot(first + moved);
  }
  return kErrNone;
}

// Takes the entry at the index out, moving the shorter side of the ring
// over its slot.
void RemoveAt(int32 index) {
  const int32 count = Count();
  if (index < count - 1 - index) {
    for (int32 i = index; i > 0; --i) std::memcpy(Entry(i), Entry(i - 1), kEntrySize);
    const int32 next = FirstSlot() + 1;
    SetFirstSlot(next == Capacity() ? 0 : next);
  } else {
    for (int32 i = index; i + 1 < count; ++i) std::memcpy(Entry(i), Entry(i + 1), kEntrySize);
  }
  SetCount(count - 1);
}

WEventRec EventAt(int32 index) {
  WEventRec event;
  std::memcpy(&event, Entry(index) + 4, sizeof event);
  return event;
}

int32 CallArg(const WEventRec &event, int32 n) { return event.GetI32(kCallArgs + 4 * n); }

// Whether the entry must stay queued for now. Runs the filter and the hold
// function with the lock held.
bool Held(int32 index) {
  if (gFilter && gFilter(Entry(index))) return true;
  const WEventRec event = EventAt(index);
  if (event.kind != kEvtCall) return false;
  auto hold = reinterpret_cast<WCallHoldProc>(event.GetPtr(kCallHold));
  return hold && hold(CallArg(event, 0), CallArg(event, 1), CallArg(event, 2), CallArg(event, 3));
}

int32 FirstDeliverable() {
  const int32 count = Count();
  for (int32 i = 0; i < count; ++i)
    if (!Held(i)) return i;
  return -1;
}

int32 FindLocked(const WEventRec *event) {
  const int32 count = Count();
  for (int32 i = 0; i < count; ++i) {
    const WEventRec queued = EventAt(i);
    if (WEventsEqual(&queued, event)) return i;
  }
  return -1;
}

int32 LevelFor(int32 levelKind) {
  switch (levelKind) {
    case kLevelAnyDepth: return kLevelAny;
    case kLevelRoot: return kLevelOutermost;
    case kLevelNotModal: return kLevelNotModalValue;
    case kLevelPosterDepth: {
      const int32 depth = WNestingDepth();
      return depth > 1 ? depth - 1 : 1;
    }
    default: DAbort(" bad arg to WPostEvent"); return kLevelAny;
  }
}

// Frees what an event that is never delivered owns: a document event's
// path.
void ReleaseUndelivered(const WEventRec &event) {
  if (event.kind != kEvtOpenDocument && event.kind != kEvtOpenDocumentNow) return;
  Path path = static_cast<Path>(event.GetPtr(kOpenDocPathOffset));
  FDestroyPath(&path);
}

int32 SameKind(const WEventRec *event, intptr_t kind) { return event->kind == int32(kind); }
int32 SameWindow(const WEventRec *event, intptr_t window) { return event->window == WindHandle(window); }
int32 SameCall(const WEventRec *event, intptr_t model) {
  return WEventsEqual(event, reinterpret_cast<const WEventRec *>(model));
}

WEventRec CallEvent(WCallEventProc fn, int32 stamp, intptr_t a, intptr_t b, intptr_t c, intptr_t d,
                    WCallHoldProc hold) {
  WEventRec event{};
  event.kind = kEvtCall;
  event.window = kRootWindow;
  event.stamp = stamp;
  event.source = 1;
  event.SetPtr(kCallFunction, reinterpret_cast<const void *>(fn));
  event.SetI32(kCallArgs, a);
  event.SetI32(kCallArgs + 4, b);
  event.SetI32(kCallArgs + 8, c);
  event.SetI32(kCallArgs + 12, d);
  event.SetPtr(kCallHold, reinterpret_cast<const void *>(hold));
  return event;
}
}  // namespace

MgErr WEventQueueInit(int32 create) {
  if (!create) {
    if (gQueue) {
      for (int32 i = 0; i < Count(); ++i) ReleaseUndelivered(EventAt(i));
      AZDisposeHandle(gQueue);
    }
    gQueue = nullptr;
    ThMutexDestroy(gRights);
    gRights = nullptr;
    gFlushing = 0;
    // The filter stays: it is installed once when the application globals
    // are set up and serves a queue made again by a later start.
    return kErrNone;
  }
  if (gRights) return kErrNone;
  if (MgErr err = ThMutexCreate(&gRights, "WEventQueueRights")) return err;
  // Without memory for the block no queue exists; every post then fails.
  gQueue = AZNewHClr(size_t(BlockSize(kInitialCapacity)));
  if (gQueue) SetCapacity(kInitialCapacity);
  return kErrNone;
}

void WEventQueueStats(int32 *count, int32 *capacity) {
  ThMutexLock lock(gRights);
  *count = gQueue ? Count() : 0;
  *capacity = gQueue ? Capacity() : 0;
}

MgErr WEnqueueEvent(WEventRec *event, int32 unique, int32 levelKind) {
  ThMutexLock lock(gRights);
  if (!gQueue) return kErrMemFull;
  if (event->window == kCurrentWindow) DAbort("Can't PostEvent to wCURWIND!!");
  WEventRec posted = *event;
  if (posted.window == 0) posted.window = kRootWindow;
  if (unique && FindLocked(&posted) >= 0) return kErrNone;
  const int32 level = LevelFor(levelKind);
  const int32 count = Count();
  if (count >= Capacity()) {
    if (MgErr err = Grow()) return err;
  }
  uInt8 *entry = Entry(count);
  std::memcpy(entry, &level, 4);
  std::memcpy(entry + 4, &posted, sizeof posted);
  SetCount(count + 1);
  // The wake goes out with the entry in place and the lock still held.
  WWakeMainLoop();
  return kErrNone;
}

MgErr WPostEventDefaultStamp(WEventRec *event, int32 unique, int32 levelKind) {
  event->stamp = levelKind == kLevelAnyDepth ? -1 : 0;
  return WEnqueueEvent(event, unique, levelKind);
}

MgErr WPostCallEvent(WCallEventProc fn, int32 unique, int32 levelKind, int32 stamp, intptr_t a, intptr_t b,
                     intptr_t c, intptr_t d, WCallHoldProc hold) {
  WEventRec event = CallEvent(fn, stamp, a, b, c, d, hold);
  return WEnqueueEvent(&event, unique, levelKind);
}

int32 WGetNextEvent(WEventRec *out) {
  ThMutexLock lock(gRights);
  if (!gQueue || gFlushing) return 0;
  const int32 index = FirstDeliverable();
  if (index < 0) return 0;
  *out = EventAt(index);
  RemoveAt(index);
  if (out->window == kRootWindow) out->window = WRootWindowHandle();
  return 1;
}

int32 WCountPendingEvents(void) {
  ThMutexLock lock(gRights);
  if (!gQueue) return 0;
  const int32 index = FirstDeliverable();
  return index < 0 ? 0 : Count() - index;
}

int32 WFindQueuedEvent(const WEventRec *event) {
  ThMutexLock lock(gRights);
  return gQueue ? FindLocked(event) : -1;
}

int32 WEventsEqual(const WEventRec *a, const WEventRec *b) {
  if (a->kind != b->kind || a->window != b->window) return 0;
  if (a->kind == 1000 || a->kind == -1000) return std::memcmp(a->data, b->data, 32) == 0;
  if (a->kind == kEvtCall) return std::memcmp(a->data, b->data, kCallHold - kCallFunction) == 0;
  return 1;
}

int32 WFlushEventsIf(WFlushPredicate predicate, intptr_t user) {
  ThMutexAcquire(gRights);
  if (!gQueue) {
    ThMutexRelease(gRights);
    return 0;
  }
  ++gFlushing;
  int32 flushed = 0;
  // The count is read again for every entry: other threads may append
  // while the predicate runs unlocked. Nothing is removed meanwhile, since
  // no entry is taken during a flush.
  for (int32 i = 0; i < Count(); ++i) {
    const WEventRec event = EventAt(i);
    ThMutexRelease(gRights);
    const int32 hit = predicate(&event, user);
    ThMutexAcquire(gRights);
    if (!hit) continue;
    WEventRec blank = EventAt(i);
    ReleaseUndelivered(blank);
    blank.kind = kEvtNull;
    blank.window = WDisposeWindowHandle();
    std::memcpy(Entry(i) + 4, &blank, sizeof blank);
    ++flushed;
  }
  --gFlushing;
  ThMutexRelease(gRights);
  return flushed;
}

void WFlushWindowEvents(WindHandle window) { WFlushEventsIf(SameWindow, window); }

void WFlushEventKind(int32 kind) { WFlushEventsIf(SameKind, kind); }

int32 WFlushCallEvents(WCallEventProc fn, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  const WEventRec model = CallEvent(fn, 0, a, b, c, d, nullptr);
  return WFlushEventsIf(SameCall, reinterpret_cast<intptr_t>(&model));
}

void WSetEventFilter(WEventFilter filter) {
  ThMutexLock lock(gRights);
  if (gFilter && filter && filter != gFilter)
    DInternalWarn("A second filter really shouldn't be installed over the first");
  gFilter = filter;
}

void WReleaseUndelivered(const WEventRec *event) { ReleaseUndelivered(*event); }

void WRunCallEvent(const WEventRec *event) {
  auto fn = reinterpret_cast<WCallEventProc>(event->GetPtr(kCallFunction));
  if (fn) fn(CallArg(*event, 0), CallArg(*event, 1), CallArg(*event, 2), CallArg(*event, 3));
}
