// The engine's memory: relocatable handles and fixed pointer blocks in two
// zones, AZ (the engine's own records) and DS (typed data and the values
// that VIs see). A handle is the address of a master pointer that holds
// the data's address; resizing may move the data and updates the master
// pointer. Pointer blocks never move and are the same in both zones.
#pragma once

#include "zr/types.h"

// Statistics record of DSMemStats/AZMemStats: eight i32 words.
struct MemStatRec {
  int32 totFreeSize;
  int32 maxFreeSize;
  int32 nFreeBlocks;
  int32 totAllocSize;
  int32 maxAllocSize;
  int32 nPointers;
  int32 nUnlockedHdls;
  int32 nLockedHdls;
};
static_assert(sizeof(MemStatRec) == 32);

// Statistics counters of a zone: {handles created, pointers created,
// resizes, moves}.
struct MemCounters {
  int32 handlesCreated;
  int32 pointersCreated;
  int32 resizes;
  int32 moves;
};
static_assert(sizeof(MemCounters) == 16);

// The memory-full record: size and value of the first failed request,
// then two words that MemFullGet sets to NULL.
struct MemFullRec {
  int32 size;
  int32 value;
  void *reserved1;
  void *reserved2;
};
static_assert(sizeof(MemFullRec) == 16);

typedef void (*AZPurgeHook)(void);

// Data-space zone.
ZR_EXPORT [[nodiscard]] UHandle DSNewHandle(size_t size);
ZR_EXPORT [[nodiscard]] UHandle DSNewHClr(size_t size);
ZR_EXPORT MgErr DSDisposeHandle(UHandle h);
ZR_EXPORT int32 DSGetHandleSize(UHandle h);
ZR_EXPORT [[nodiscard]] MgErr DSSetHandleSize(UHandle h, int32 size);
ZR_EXPORT [[nodiscard]] MgErr DSSetHSzClr(UHandle h, int32 size);
ZR_EXPORT [[nodiscard]] MgErr DSCopyHandle(UHandle *dst, UHandle src);
ZR_EXPORT [[nodiscard]] MgErr DSHandToHand(UHandle *ph);
ZR_EXPORT [[nodiscard]] MgErr DSSetHandleSizeOrNew(UHandle *ph, int32 size);
ZR_EXPORT [[nodiscard]] MgErr DSSetHSzClrOrNew(UHandle *ph, int32 size);
ZR_EXPORT [[nodiscard]] MgErr DSSetHandleFromPtr(UHandle *ph, const void *source, int32 n);
ZR_EXPORT [[nodiscard]] MgErr DSNewHandleFromPtr(const void *source, UHandle *ph, int32 n);
ZR_EXPORT [[nodiscard]] MgErr DSCopyPtrToHandle(const void *source, UHandle h, int32 n);
ZR_EXPORT [[nodiscard]] MgErr DSAppendPtr(const void *source, UHandle h, int32 n);
ZR_EXPORT [[nodiscard]] MgErr DSAppendHandle(UHandle a, UHandle b);
ZR_EXPORT [[nodiscard]] MgErr DSCheckHandle(UHandle h);
ZR_EXPORT Bool32 DSIsHandle(UHandle h);
ZR_EXPORT [[nodiscard]] MgErr DSHeapCheck(int32 verbose);
ZR_EXPORT [[nodiscard]] MgErr DSMemStats(MemStatRec *stats);
ZR_EXPORT int32 DSMaxMem(void);
ZR_EXPORT UHandle DSRecoverHandle(const void *data);
ZR_EXPORT void DSGetCounters(MemCounters *counters);
ZR_EXPORT void DSSetCounters(const MemCounters *counters);

// Application zone.
ZR_EXPORT [[nodiscard]] UHandle AZNewHandle(size_t size);
ZR_EXPORT [[nodiscard]] UHandle AZNewHClr(size_t size);
ZR_EXPORT MgErr AZDisposeHandle(UHandle h);
ZR_EXPORT int32 AZGetHandleSize(UHandle h);
ZR_EXPORT [[nodiscard]] MgErr AZSetHandleSize(UHandle h, int32 size);
ZR_EXPORT [[nodiscard]] MgErr AZSetHSzClr(UHandle h, int32 size);
ZR_EXPORT [[nodiscard]] MgErr AZCopyHandle(UHandle *dst, UHandle src);
ZR_EXPORT [[nodiscard]] MgErr AZHandToHand(UHandle *ph);
ZR_EXPORT [[nodiscard]] MgErr AZSetHandleFromPtr(UHandle *ph, const void *source, int32 n);
ZR_EXPORT [[nodiscard]] MgErr AZNewHandleFromPtr(const void *source, UHandle *ph, int32 n);
ZR_EXPORT [[nodiscard]] MgErr AZCopyPtrToHandle(const void *source, UHandle h, int32 n);
ZR_EXPORT [[nodiscard]] MgErr AZAppendPtr(const void *source, UHandle h, int32 n);
ZR_EXPORT [[nodiscard]] MgErr AZAppendHandle(UHandle a, UHandle b);
ZR_EXPORT [[nodiscard]] MgErr AZCheckHandle(UHandle h);
ZR_EXPORT Bool32 AZIsHandle(UHandle h);
ZR_EXPORT [[nodiscard]] MgErr AZHeapCheck(int32 verbose);
ZR_EXPORT [[nodiscard]] MgErr AZMemStats(MemStatRec *stats);
ZR_EXPORT int32 AZMaxMem(void);
ZR_EXPORT MgErr AZHLock(UHandle h);
ZR_EXPORT MgErr AZHUnlock(UHandle h);
ZR_EXPORT int32 AZGetHandleFlags(UHandle h);
ZR_EXPORT void AZSetHandleFlags(UHandle h, int32 flags);
ZR_EXPORT void AZHPurge(UHandle h);
ZR_EXPORT void AZHNoPurge(UHandle h);
ZR_EXPORT UHandle AZRecoverHandle(const void *data);
ZR_EXPORT [[nodiscard]] MgErr AZToDSHandle(UHandle *ph);
ZR_EXPORT void AZScheduleCompact(void);
ZR_EXPORT [[nodiscard]] MgErr AZIdleCompact(void);
ZR_EXPORT void AZSetPurgeHook(AZPurgeHook hook);
ZR_EXPORT void AZGetCounters(MemCounters *counters);
ZR_EXPORT void AZSetCounters(const MemCounters *counters);

// Pointer blocks (AZ and DS are the same thing).
ZR_EXPORT [[nodiscard]] UPtr AZNewPtr(size_t size);
ZR_EXPORT [[nodiscard]] UPtr AZNewPClr(size_t size);
ZR_EXPORT MgErr AZDisposePtr(UPtr p);
ZR_EXPORT [[nodiscard]] MgErr AZCheckPtr(UPtr p);
ZR_EXPORT [[nodiscard]] UPtr DSNewPtr(size_t size);
ZR_EXPORT [[nodiscard]] UPtr DSNewPClr(size_t size);
ZR_EXPORT MgErr DSDisposePtr(UPtr p);
ZR_EXPORT [[nodiscard]] MgErr DSCheckPtr(UPtr p);

// Other.
ZR_EXPORT void MoveBlock(const void *source, void *destination, int32 n);
ZR_EXPORT void MemCheckToggle(void);
ZR_EXPORT void MemCheckBothZones(void);

// The memory-full record.
ZR_EXPORT Bool32 MemFullNote(int32 size, int32 value);
ZR_EXPORT Bool32 MemFullGet(MemFullRec *record);
ZR_EXPORT void MemFullClear(void);
ZR_EXPORT void MemFullSetMessages(UHandle messages);
ZR_EXPORT void MemFullDisposeMessages(void);
ZR_EXPORT void MemFullReport(int32 index, int32 flags);

// Makes count DS handles, handle i of sizes[i] bytes (not cleared), into
// handles, all or none: a fast path for readers that make many handles at
// once. False, with nothing made or recorded, when any of them cannot be
// had, when an allocation fault is armed or when memory checking is on;
// the caller then makes them one at a time with DSNewHandle, which
// reports and counts as it always has.
[[nodiscard]] bool DSNewHandles(int32 count, const int32 *sizes, UHandle *handles);
// Of count DS handles, the number at the start that are valid and hold
// their size in sizes already, each counted as a resize to its own size,
// as DSSetHandleSize counts it: a fast path for readers that size many
// handles at once. The first handle that is not valid or has another size
// is neither reported nor counted; the caller resizes it, and those after
// it, one at a time.
[[nodiscard]] int32 DSHandlesAtSizes(int32 count, const UHandle *handles, const int32 *sizes);

// Start-up and shutdown of the zones (manager start-up calls these).
[[nodiscard]] MgErr MemInit(void);
void MemFinish(void);
bool MemZonesUp(void);
// The memoryChecking switch (off after MemInit; manager start-up sets it
// from the configuration).
void MemSetChecking(bool on);
bool MemCheckingOn(void);
