// The memory-full record: the size and value of the first allocation that
// failed since the last report, kept until it is reported or cleared, and
// the message list used to report it.
//
// Lock order: the zones never note a failure while they hold the zone
// lock, so the record's lock may be held while the report is logged even
// once logging allocates.
#include <atomic>

#include "manager/memory/memory_zone.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/thread.h"

namespace {
struct MemFullState {
  std::atomic<int32> size{0};  // 0: no failure recorded
  int32 value = 0;
  UHandle messages = nullptr;  // AZ handle of a concatenated Pascal-string list
  ThMutex *lock = nullptr;     // NULL until MemInit has made it
};
MemFullState gMemFull;

const uInt8 kNotEnoughMemory[] = "\056-Not enough memory to complete this operation.";
static_assert(sizeof kNotEnoughMemory == 1 + 46 + 1, "length byte matches the text");
}  // namespace

Bool32 MemFullNote(int32 size, int32 value) {
  ThMutexLock hold(gMemFull.lock);
  if (gMemFull.size.load(std::memory_order_relaxed) != 0) return true;
  gMemFull.size.store(size, std::memory_order_relaxed);
  gMemFull.value = value;
  return false;
}

Bool32 MemFullGet(MemFullRec *record) {
  if (!record) return gMemFull.size.load(std::memory_order_relaxed) != 0;
  ThMutexLock hold(gMemFull.lock);
  record->size = gMemFull.size.load(std::memory_order_relaxed);
  if (record->size == 0) {
    record->value = 0;
    return false;
  }
  record->value = gMemFull.value;
  record->reserved1 = nullptr;
  record->reserved2 = nullptr;
  return true;
}

void MemFullClear(void) {
  ThMutexLock hold(gMemFull.lock);
  gMemFull.size.store(0, std::memory_order_relaxed);
  gMemFull.value = 0;
}

void MemFullSetMessages(UHandle messages) {
  ThMutexLock hold(gMemFull.lock);
  gMemFull.messages = messages;
}

void MemFullDisposeMessages(void) {
  ThMutexLock hold(gMemFull.lock);
  AZDisposeHandle(gMemFull.messages);
  gMemFull.messages = nullptr;
}

void MemFullReport(int32 index, int32 flags) {
  ThMutexLock hold(gMemFull.lock);
  if (gMemFull.size.load(std::memory_order_relaxed) == 0) return;
  if (uInt32(flags) > 7 || index < 0) {
    DAbort("bad arguments to MemFullReport: index %ld, flags 0x%lx", long(index),
           static_cast<unsigned long>(uInt32(flags)));
    return;
  }
  ConstPStr message = gMemFull.messages ? CPStrIndex(gMemFull.messages, index) : nullptr;
  if (!message) message = kNotEnoughMemory;
  if (flags & 2) DPrintf("%p", static_cast<const void *>(message));
  gMemFull.size.store(0, std::memory_order_relaxed);
  gMemFull.value = 0;
}

namespace memzone {

MgErr MemFullStart(void) { return ThMutexCreate(&gMemFull.lock, nullptr); }

// The message list lived in the AZ zone, which is gone by now.
void MemFullFinish(void) {
  ThMutex *lock = gMemFull.lock;
  gMemFull.lock = nullptr;
  gMemFull.messages = nullptr;
  ThMutexDestroy(lock);
}

}  // namespace memzone
