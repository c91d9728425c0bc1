// Aligned buffers, reservation counts with their propagation and last
// release, the global data-space lock, and the panel binding flags.
#include <atomic>
#include <cstring>
#include <thread>

#include "platform/window/window.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/data_space.h"
#include "zr/ds_buffers.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/vi.h"
#include "zr/window_ops.h"

namespace {
// Exercises buffers, reservations, the lock and panel flags on records the tests lay out
// themselves, reading results back as raw words and bytes. Buffer tests take a DSHdr through
// set-up, resizing and disposal. Reservation tests link ReservedDS objects into small trees and
// compare their counts with gLastReleases, which the fixture zeroes before each test. Panel tests
// use PanelFixture, whose data space and heap refer to each other, and check which bytes a call
// rewrites. Tests not built on ExecTest call EnsureManagerCore before anything else.
uInt32 DsBuffersWord(const void *record, int32 offset) {
  uInt32 w;
  std::memcpy(&w, static_cast<const uInt8 *>(record) + offset, 4);
  return w;
}

TEST(AlignedBufferTest, TheRecordIsSevenWordsWithTheDataPointerFirst) {
  EnsureManagerCore();
  DSHdr *h = NewDSHdrHandle(100);
  ASSERT_NE(h, nullptr);
  // Golden layout: data, self, "FAKE", raw, size, alignment, capacity.
  EXPECT_EQ(DsBuffersWord(h, 0), uInt32(uintptr_t(h->data)));
  // The offsets count on 4-byte pointers: data, self and raw take one word each, which makes the
  // record 28 bytes long.
  EXPECT_EQ(DsBuffersWord(h, 4), uInt32(uintptr_t(h)));
  EXPECT_EQ(std::memcmp(reinterpret_cast<uInt8 *>(h) + 8, "FAKE", 4), 0);
  EXPECT_EQ(DsBuffersWord(h, 16), 100u);
  EXPECT_EQ(DsBuffersWord(h, 20), 64u) << "the cache alignment";
  // 100 bytes asked for plus 64 of slack, so the data can start on a multiple of 64 and still have
  // 100 bytes behind it.
  EXPECT_EQ(DsBuffersWord(h, 24), 164u);
  EXPECT_EQ(uintptr_t(h->data) % 64, 0u);
  EXPECT_GE(h->data, h->raw);
  // The data start is the raw address rounded up, which skips 0 to 63 bytes. A block at 0x1010
  // would have its data at 0x1040: 48 bytes skipped, 116 left, 16 more than needed.
  EXPECT_LT(h->data, h->raw + 64);
  // Passed as a handle, it reads as one.
  UHandle asHandle = reinterpret_cast<UHandle>(h);
  EXPECT_EQ(*asHandle, h->data);
  EXPECT_EQ(DSHdrGetSize(h), 100);
  EXPECT_EQ(DSHdrDispose(h), kErrNone);
}

TEST(AlignedBufferTest, InitRefusesBadAlignmentsAndARecordAlreadySetUp) {
  EnsureManagerCore();
  // A bad alignment answers kErrArg, while a size that cannot be met answers kErrMemFull, a
  // negative one included. 0x7FFFFFF8 plus 16 is more than an int32 can hold, so the sum must be
  // refused and not wrap. Size 0 is valid and still gets a capacity of 1 with alignment 1.
  const struct {
    int32 alignment, size;
    MgErr result;
  } cases[] = {{3, 100, kErrArg}, {0, 100, kErrArg}, {-8, 100, kErrArg}, {16, -1, kErrMemFull},
               {16, 0x7FFFFFF8, kErrMemFull}, {1, 0, kErrNone}, {16, 100, kErrNone}};
  for (const auto &c : cases) {
    DSHdr record;
    // Filled with a pattern so that the zeros expected after a failure must have been written by
    // DSHdrInit.
    std::memset(&record, 0x5A, sizeof record);
    // A non-zero alignment marks a record as set up; with the pattern left in this field each case
    // would be refused.
    record.alignment = 0;  // not set up
    EXPECT_EQ(DSHdrInit(&record, c.alignment, c.size), c.result) << c.alignment << " " << c.size;
    if (c.result != kErrNone) {
      EXPECT_EQ(record.data, nullptr);
      EXPECT_EQ(record.self, nullptr);
      EXPECT_EQ(record.tag, 0u);
      EXPECT_EQ(record.raw, nullptr);
      EXPECT_EQ(record.size, 0);
      EXPECT_EQ(record.alignment, 0) << "a failed record reads as not set up";
      EXPECT_EQ(record.capacity, 0);
      continue;
    }
    EXPECT_EQ(uintptr_t(record.data) % uintptr_t(c.alignment), 0u);
    EXPECT_EQ(record.capacity, c.size + c.alignment);
    // Set up already: refused, and its block kept.
    const DSHdr before = record;
    // 8 and 10 are valid in themselves, so the refusal comes from the record's state. Overwriting
    // raw here would lose the only pointer to the first block.
    EXPECT_EQ(DSHdrInit(&record, 8, 10), kErrArg);
    EXPECT_EQ(std::memcmp(&before, &record, sizeof record), 0);
    // The record is a local variable, so only its block is given back.
    DSDisposePtr(record.raw);
  }
}

TEST(AlignedBufferTest, GrowingWithinTheCapacityKeepsTheDataAndShrinkingMovesIt) {
  EnsureManagerCore();
  DSHdr record = {};
  ASSERT_EQ(DSHdrInit(&record, 16, 100), kErrNone);
  DSHdr *h = &record;
  h->data[99] = 7;
  UPtr at = h->data;
  // Room is what lies from the data start to the end of the block. Of the capacity of 116,
  // rounding up to 16 skips 0 to 15 bytes, which leaves 101 to 116, so growing to room always adds
  // at least one byte.
  const int32 room = h->capacity - int32(h->data - h->raw);
  ASSERT_GE(room, 101);
  MemCounters before, after;
  DSGetCounters(&before);
  ASSERT_EQ(DSHdrSetSize(h, room), kErrNone);
  DSGetCounters(&after);
  EXPECT_EQ(h->data, at) << "grown in place";
  EXPECT_EQ(after.pointersCreated, before.pointersCreated) << "no allocation";
  EXPECT_EQ(h->data[99], 7);
  // The last byte of the grown part, at index 100 or above, reads as zero although it lay beyond
  // the old size.
  EXPECT_EQ(h->data[room - 1], 0);
  EXPECT_EQ(h->capacity, 116);
  // One byte more than the room moves the data.
  ASSERT_EQ(DSHdrSetSize(h, room + 1), kErrNone);
  // The new block is sized afresh as size plus alignment. If 8 bytes had been skipped, room would
  // be 108, the new size 109 and the capacity 125.
  EXPECT_EQ(h->capacity, room + 1 + 16);
  EXPECT_EQ(h->data[99], 7);
  EXPECT_EQ(uintptr_t(h->data) % 16, 0u);
  // Shrinking always moves.
  at = h->data;
  ASSERT_EQ(DSHdrSetSize(h, 50), kErrNone);
  // 50 bytes would have fitted in the old block, yet the data moves, so a pointer taken from
  // h->data must be read again after a resize.
  EXPECT_NE(h->data, at);
  EXPECT_EQ(h->size, 50);
  EXPECT_EQ(h->capacity, 66);
  // Not 'FAKE', or not set up: 1.
  DSHdr other = *h;
  other.tag = 0;
  EXPECT_EQ(DSHdrSetSize(&other, 10), kErrArg);
  EXPECT_EQ(DSHdrGetSize(&other), 0);
  EXPECT_EQ(DSHdrDispose(&other), kErrArg);
  other = *h;
  other.alignment = 0;
  EXPECT_EQ(DSHdrSetSize(&other, 10), kErrArg);
  EXPECT_EQ(DSHdrDispose(nullptr), kErrArg);
  DSDisposePtr(h->raw);
}

TEST(AlignedBufferTest, AGrowthRefusedForMemoryKeepsTheOldBlock) {
  EnsureManagerCore();
  DSHdr *h = NewDSHdrHandle(20);
  ASSERT_NE(h, nullptr);
  h->data[3] = 9;
  const DSHdr before = *h;
  // With the alignment of 64 added, the size passes the int32 range. The record must come back
  // byte for byte, so that its owner can go on using the old data.
  EXPECT_EQ(DSHdrSetSize(h, 0x7FFFFFF0), kErrMemFull);
  EXPECT_EQ(std::memcmp(&before, h, sizeof *h), 0);
  EXPECT_EQ(h->data[3], 9);
  EXPECT_EQ(DSHdrDispose(h), kErrNone);
}

TEST(AlignedBufferTest, ZoneStatisticsAreUnchangedAfterDispose) {
  EnsureManagerCore();
  MemStatRec before, after;
  ASSERT_EQ(DSMemStats(&before), kErrNone);
  DSHdr *h = NewDSHdrHandle(300);
  ASSERT_NE(h, nullptr);
  // 5000 does not fit the first capacity of 364, and the shrink to 10 moves the data as well, so
  // two blocks are replaced. An old block left behind by either move would show in the statistics.
  ASSERT_EQ(DSHdrSetSize(h, 5000), kErrNone);
  ASSERT_EQ(DSHdrSetSize(h, 10), kErrNone);
  EXPECT_EQ(DSHdrDispose(h), kErrNone);
  ASSERT_EQ(DSMemStats(&after), kErrNone);
  EXPECT_EQ(after.nPointers, before.nPointers);
  EXPECT_EQ(after.totAllocSize, before.totAllocSize);
}

// Data spaces of the reservation tests: a header with its VI, a procedure
// table whose entry 18 counts last releases, and a list of sub data
// spaces.
int gLastReleases[8];
// The procedure table takes plain function pointers, which carry no state; the template argument
// gives each data space its own procedure and counter.
template <int N>
void CountLastRelease(UPtr) {
  ++gLastReleases[N];
}

// The header in ds points at the vi, procs and subOffsets of the same object. A ReservedDS must
// therefore stay where it was built, as a copy's header would still name the members of the first.
struct ReservedDS {
  VI vi;
  TestDataSpace ds{1};
  void *procs[20] = {};
  int32 subOffsets[2] = {};

  ReservedDS(int16 kind, void (*lastRelease)(UPtr)) {
    vi.kind = kind;
    UPtr d = ds.bytes;
    DSField<VI *>(d, ZR_DS_VI) = &vi;
    procs[18] = reinterpret_cast<void *>(lastRelease);
    DSField<void **>(d, ZR_DS_PROC_TABLE) = procs;
  }
  // The sub data spaces are kept in the header's unused words 80 and 84.
  void AddSub(int32 i, ReservedDS &sub) {
    // The list holds offsets into the header, not pointers: the sub data space's address is stored
    // in the word that the offset names.
    subOffsets[i] = i == 0 ? ZR_DS_WORD_80 : ZR_DS_WORD_84;
    DSField<UPtr>(ds.bytes, size_t(subOffsets[i])) = sub.ds.bytes;
    // The count becomes i + 1, so subs must be added in order, 0 and then 1; there is room for no
    // more than two.
    DSField<int32>(ds.bytes, ZR_DS_SUB_DS_COUNT) = i + 1;
    DSField<int32 *>(ds.bytes, ZR_DS_SUB_DS_OFFSETS) = subOffsets;
  }
  int32 Count() { return DSField<int32>(ds.bytes, ZR_DS_RESERVATIONS); }
};

class ReservationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    std::memset(gLastReleases, 0, sizeof gLastReleases);
  }
};

TEST_F(ReservationTest, FirstReserveAndLastReleasePropagateToSubDataSpaces) {
  ReservedDS top(kVIKindTopLevel, CountLastRelease<0>), sub(kVIKindSubVI, CountLastRelease<1>),
      subsub(kVIKindSubVI, CountLastRelease<2>);
  top.AddSub(0, sub);
  sub.AddSub(0, subsub);
  DSReserveUnreserve(top.ds.bytes, true);
  EXPECT_EQ(top.Count(), 1);
  EXPECT_EQ(sub.Count(), 1);
  EXPECT_EQ(subsub.Count(), 1) << "recursively";
  // Entry 18 runs on the first reserve too, not only on the last release. The count of top goes 0,
  // 1, 2, 1, 0, and the procedure runs on the steps 0 to 1 and 1 to 0, which gives the 2 expected
  // at the end.
  EXPECT_EQ(gLastReleases[0], 1);
  DSReserveUnreserve(top.ds.bytes, true);  // not an edge: stops at the top
  EXPECT_EQ(top.Count(), 2);
  EXPECT_EQ(sub.Count(), 1);
  DSReserveUnreserve(top.ds.bytes, false);
  EXPECT_EQ(sub.Count(), 1);
  EXPECT_EQ(gLastReleases[0], 1);
  DSReserveUnreserve(top.ds.bytes, false);
  EXPECT_EQ(top.Count(), 0);
  EXPECT_EQ(sub.Count(), 0);
  EXPECT_EQ(subsub.Count(), 0);
  EXPECT_EQ(gLastReleases[0], 2);
  EXPECT_EQ(gLastReleases[1], 2);
  EXPECT_EQ(gLastReleases[2], 2);
}

TEST_F(ReservationTest, UnreservingAnUnreservedDataSpaceWarnsAndStillReleases) {
  ReservedDS top(kVIKindTopLevelAlt, CountLastRelease<0>), sub(kVIKindSubVI, CountLastRelease<1>);
  top.AddSub(0, sub);
  const std::string out = CaptureDebugOutput([&] { DSReserveUnreserve(top.ds.bytes, false); });
  EXPECT_NE(out.find("unexpected val in DSReserveUnreserve, val:0"), std::string::npos) << out;
  // The count stays at 0 and does not become -1, so the next reserve is a first reserve again.
  EXPECT_EQ(top.Count(), 0);
  EXPECT_EQ(gLastReleases[0], 1);
  EXPECT_EQ(gLastReleases[1], 1) << "propagated to the sub data space";
  EXPECT_EQ(sub.Count(), 0);
}

TEST_F(ReservationTest, OnlyTopLevelAndProxyKindsCountAndAProxyPropagatesToItsProxied) {
  ReservedDS sub(kVIKindSubVI, CountLastRelease<0>);
  // Asked directly, a subVI's data space does not count. The same kind did count in the tests
  // above, where the call reached it from the data space over it.
  DSReserveUnreserve(sub.ds.bytes, true);
  EXPECT_EQ(sub.Count(), 0);
  EXPECT_EQ(gLastReleases[0], 0);

  ReservedDS proxy(kVIKindProxyCaller, CountLastRelease<1>), proxied(kVIKindProxy, CountLastRelease<2>);
  // The proxied data space is reached through this field and not through the list of sub data
  // spaces, which stays empty here.
  DSField<UPtr>(proxy.ds.bytes, ZR_DS_PROXIED) = proxied.ds.bytes;
  DSReserveUnreserve(proxy.ds.bytes, true);
  EXPECT_EQ(proxy.Count(), 1);
  EXPECT_EQ(proxied.Count(), 1);
  EXPECT_EQ(gLastReleases[2], 1);
  DSReserveUnreserve(proxy.ds.bytes, false);
  EXPECT_EQ(proxied.Count(), 0);
  EXPECT_EQ(gLastReleases[2], 2);
}

TEST_F(ReservationTest, LastReleaseOfABrokenVIAnswers2WithoutEntry18) {
  ReservedDS top(kVIKindTopLevel, CountLastRelease<0>);
  top.vi.viFlags |= kVICompileBad;
  EXPECT_EQ(DSLastRelease(top.ds.bytes), 2);
  EXPECT_EQ(gLastReleases[0], 0);
  top.vi.viFlags = 0;
  EXPECT_EQ(DSLastRelease(top.ds.bytes), kErrNone);
  EXPECT_EQ(gLastReleases[0], 1);
  // A table without entry 18 is accepted: there is nothing to call and the answer is still
  // kErrNone.
  top.procs[18] = nullptr;
  EXPECT_EQ(DSLastRelease(top.ds.bytes), kErrNone);
}

class DataSpaceLockTest : public ExecTest {};

TEST_F(DataSpaceLockTest, NestedLocksTakeAndReleaseTheMutexOnce) {
  Start("token139=1\n");
  ThMutex *mutex = DataSpacesMutex();
  ASSERT_NE(mutex, nullptr);
  // The mutex is not recursive: a second take by this thread would hang.
  LockDataSpaces(true);
  LockDataSpaces(true);
  std::atomic<bool> took{false};
  // The thread asks for the mutex itself, without the nesting count, so it gets through only after
  // the outer release.
  std::thread profiler([&] {
    ThMutexAcquire(mutex);
    took = true;
    ThMutexRelease(mutex);
  });
  LockDataSpaces(false);
  EXPECT_FALSE(took.load()) << "still held after the inner release";
  LockDataSpaces(false);
  // Joining first makes the next check certain: the thread ends only after it has taken the mutex
  // and set the flag.
  profiler.join();
  EXPECT_TRUE(took.load());
  const std::string out = CaptureDebugOutput([] { LockDataSpaces(false); });
  EXPECT_NE(out.find("LockDataSpaces released while not held"), std::string::npos) << out;
  LockDataSpaces(true);  // an unbalanced release left the count at 0
  LockDataSpaces(false);
}
// A data space with two controllers whose transfer headers lie after the
// header, and a front-panel heap whose root record names it.
struct PanelFixture {
  VI vi;
  UHandle handle = nullptr;
  alignas(16) uInt8 bytes[400] = {};
  FPDCO controllers[2] = {};
  // Room for the heap up to offset 56, where the root record starts, and 148 bytes for that
  // record.
  alignas(4) uInt8 heapBytes[56 + 148] = {};
  ObjHeapHdr *heapHdr = reinterpret_cast<ObjHeapHdr *>(heapBytes);
  ObjHeap heap = &heapHdr;
  UPtr ds = bytes;

  PanelFixture() {
    std::memcpy(bytes + ZR_DS_TAG, "DATA", 4);
    DSField<VI *>(ds, ZR_DS_VI) = &vi;
    // The handle is the address of the member ds, and the header stores it as its own handle, so
    // the fixture must not be copied or moved.
    handle = &ds;
    DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = handle;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 2;
    DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = controllers;
    // Counted from the start of the data space; both transfer headers lie inside its 400 bytes.
    controllers[0].headerOffset = 340;
    controllers[1].headerOffset = 360;
    heapHdr->kind = kObjHeapFrontPanel;
    heapHdr->root = 56;
  }
  uInt8 &Byte(int32 offset) { return bytes[offset]; }
  uInt8 *Root() { return heapBytes + 56; }
};

TEST(PanelBindingTest, AttentionAndFinishBitsFollowTheBytesBehindThem) {
  EnsureManagerCore();
  // The first four are bytes of the data space; -1 selects the remaining source, a controller's
  // panelUpdate. It is set on the second controller, so the search must not stop at the first.
  const int32 attentionSources[] = {ZR_DS_KEEP_UPDATING, ZR_DS_PANEL_CALL_OPTIONS, ZR_DS_SUSPEND_WHEN_CALLED,
                                    ZR_DS_FIRST_INPUT_LIST, -1};
  for (int32 source : attentionSources) {
    PanelFixture f;
    f.Byte(ZR_DS_ATTENTION) = 0x02;  // the whole byte is rewritten
    if (source >= 0)
      f.Byte(source) = 1;
    else
      f.controllers[1].panelUpdate = 1;
    DSRecalcUpdateFlags(f.ds);
    EXPECT_EQ(f.Byte(ZR_DS_ATTENTION), 1) << source;
  }
  PanelFixture quiet;
  quiet.Byte(ZR_DS_ATTENTION) = 0x03;
  // Unlike the attention byte, the finish byte keeps its other bits: 0x05 becomes 0x04 here, and
  // 0x02 becomes 0x03 below.
  quiet.Byte(ZR_DS_FINISH) = 0x05;
  DSRecalcUpdateFlags(quiet.ds);
  EXPECT_EQ(quiet.Byte(ZR_DS_ATTENTION), 0);
  EXPECT_EQ(quiet.Byte(ZR_DS_FINISH), 0x04) << "bit 0 cleared, bit 2 kept";
  for (int32 source : {ZR_DS_RUN_END_OPTIONS, ZR_DS_DEALLOC_REQUEST}) {
    PanelFixture f;
    f.Byte(ZR_DS_FINISH) = 0x02;
    // The value 2 has bit 0 clear, so the finish bit cannot be a plain copy of the source's lowest
    // bit.
    f.Byte(source) = 2;
    DSRecalcUpdateFlags(f.ds);
    EXPECT_EQ(f.Byte(ZR_DS_FINISH), 0x03) << source;
  }
  PanelFixture requested;
  // Sets the request byte and recomputes the flags in one call; without the second step the finish
  // bit would still be 0.
  RequestDeallocation(requested.ds);
  EXPECT_EQ(requested.Byte(ZR_DS_FINISH), 1);
  EXPECT_EQ(requested.Byte(ZR_DS_DEALLOC_REQUEST), 1);
}

// Attaching or detaching a panel recomputes every entry's show state
// (this heap lists no controllers, so both bits are cleared); the entries
// themselves, the compiler's, are not written.
TEST(PanelBindingTest, AttachingRecomputesEveryShowStateAndUnbindingAsksTheVI) {
  EnsureManagerCore();
  PanelFixture f;
  f.bytes[340 + ZR_XFER_SHOW_STATE] = kShowHidden | kShowDisplayAlways | 0x10;
  f.bytes[360 + ZR_XFER_SHOW_STATE] = kShowHidden;
  const FPDCO before = f.controllers[0];
  DSAttachPanel(f.ds, f.heap, true, 0);
  EXPECT_EQ(f.bytes[340 + ZR_XFER_SHOW_STATE], 0x10) << "only the two show bits are replaced";
  EXPECT_EQ(f.bytes[360 + ZR_XFER_SHOW_STATE], 0);
  EXPECT_EQ(std::memcmp(&before, &f.controllers[0], sizeof before), 0);
  EXPECT_EQ(DSField<ObjHeap>(f.ds, ZR_DS_PANEL_HEAP), f.heap);
  EXPECT_EQ(f.Byte(ZR_DS_KEEP_UPDATING), 1);
  EXPECT_EQ(f.Byte(ZR_DS_NEEDS_STAGE), 1);
  EXPECT_EQ(f.Byte(ZR_DS_ATTENTION), 1);

  // Unbinding a clone: keep as given.
  f.bytes[340 + ZR_XFER_SHOW_STATE] = kShowDisplayAlways;
  // The VI does not name this data space as its own yet, so the keep argument, false, is what
  // counts.
  DSAttachPanel(f.ds, nullptr, false, 0);
  EXPECT_EQ(f.bytes[340 + ZR_XFER_SHOW_STATE], 0);
  EXPECT_EQ(f.Byte(ZR_DS_KEEP_UPDATING), 0);
  EXPECT_EQ(f.Byte(ZR_DS_ATTENTION), 0);

  // The VI's own data space: the VI decides.
  f.vi.dataSpace = f.handle;
  // Three things keep the updates on, each enough alone: 0x40000 in viFlags, 0x1 in viFlags3, or
  // data-sharing bindings. The last row sets other bits in both words and gets 0.
  const struct {
    uInt32 viFlags, viFlags3;
    bool sharing;
    uInt8 keep;
  } cases[] = {{0, 0, false, 0}, {0x40000, 0, false, 1}, {0, 0x1, false, 1}, {0, 0, true, 1}, {0x1000, 0x2, false, 0}};
  int binding = 0;
  for (const auto &c : cases) {
    f.vi.viFlags = c.viFlags;
    f.vi.viFlags3 = c.viFlags3;
    f.vi.dataSharingBindings = c.sharing ? &binding : nullptr;
    DSAttachPanel(f.ds, nullptr, true, 0);
    EXPECT_EQ(f.Byte(ZR_DS_KEEP_UPDATING), c.keep) << c.viFlags << " " << c.viFlags3;
    EXPECT_EQ(f.Byte(ZR_DS_NEEDS_STAGE), c.keep);
  }
  // Both fields point at memory the VI does not own, a local variable and the fixture's handle, so
  // they are cleared before the VI is destroyed.
  f.vi.dataSharingBindings = nullptr;
  f.vi.dataSpace = nullptr;
}

TEST(PanelBindingTest, PanelOpenAndRebindingMoveThePanelToTheNewDataSpace) {
  EnsureManagerCore();
  PanelFixture oldDs, newDs;
  // DSSetPanelOpen is given only the heap and finds the data space through this handle in the root
  // record. Four bytes are copied, the size of a pointer here.
  std::memcpy(oldDs.Root() + kHdrExtDataSpace, &oldDs.handle, 4);
  DSSetPanelOpen(oldDs.heap, true);
  EXPECT_EQ(oldDs.Byte(ZR_DS_PANEL_OPEN), 1);
  oldDs.heapHdr->kind = kObjHeapTypes;  // not a panel heap: nothing
  DSSetPanelOpen(oldDs.heap, false);
  EXPECT_EQ(oldDs.Byte(ZR_DS_PANEL_OPEN), 1);
  oldDs.heapHdr->kind = kObjHeapFrontPanel;

  DSAttachPanel(oldDs.ds, oldDs.heap, true, 0);
  newDs.bytes[360 + ZR_XFER_SHOW_STATE] = kShowHidden;
  // The number is only stored in the root record and no window is created for it; the new data
  // space is still expected to be marked open.
  const uInt32 window = 77;
  std::memcpy(oldDs.Root() + kHdrExtWindow, &window, 4);
  DSRebindPanel(oldDs.heap, oldDs.ds, newDs.ds);
  UHandle bound;
  std::memcpy(&bound, oldDs.Root() + kHdrExtDataSpace, 4);
  EXPECT_EQ(bound, newDs.handle);
  EXPECT_EQ(oldDs.Byte(ZR_DS_PANEL_OPEN), 0);
  EXPECT_EQ(newDs.Byte(ZR_DS_PANEL_OPEN), 1) << "the panel has a window";
  EXPECT_EQ(DSField<ObjHeap>(newDs.ds, ZR_DS_PANEL_HEAP), oldDs.heap);
  EXPECT_EQ(DSField<ObjHeap>(oldDs.ds, ZR_DS_PANEL_HEAP), nullptr);
  EXPECT_EQ(newDs.bytes[360 + ZR_XFER_SHOW_STATE], 0) << "the new data space's show states follow the panel";
}
int32 IgnoreEvents(WEventRec *, intptr_t) { return 0; }
// What of the window waits to be painted, in its local coordinates.
bool WaitingArea(WindHandle window, Rect *area) {
  platform::RECT r{};
  // The false asks for no erasing, so that looking does not disturb the window. When nothing
  // waits, area is left unwritten, so callers must test the answer first.
  if (!platform::GetUpdateRect(WGetHWND(window), &r, false)) return false;
  Rect content;
  WGetRect(window, &content);
  *area = Rect{int16(r.top + content.top), int16(r.left + content.left), int16(r.bottom + content.top),
               int16(r.right + content.left)};
  return true;
}
using PanelWindowTest = ExecTest;

// A rebound panel with a window of its own is heard and redrawn whole; a
// panel whose window record is gone is not.
TEST_F(PanelWindowTest, RebindingAPanelWithAWindowBeepsAndRedrawsIt) {
  PanelFixture oldDs, newDs;
  // Top, left, bottom, right: 300 high and 400 wide, which is where the whole area {0, 0, 300,
  // 400} further down comes from.
  const Rect content = {100, 200, 400, 600};
  const WindHandle window = WCreate(kWStyleDocument, nullptr, IgnoreEvents, &content, 0, true, 0);
  ASSERT_NE(window, 0);
  std::memcpy(oldDs.Root() + kHdrExtWindow, &window, 4);
  const Rect stale = {10, 10, 20, 20};
  // Leaves a small area waiting beforehand, so that finding nothing after the rebinding shows that
  // the window was updated, not merely left alone.
  WInvalRect(window, &stale);
  Rect invalid;
  ASSERT_TRUE(WaitingArea(window, &invalid));
  const int32 beeps = WBeepCount();
  DSRebindPanel(oldDs.heap, oldDs.ds, newDs.ds);
  EXPECT_EQ(WBeepCount(), beeps + 1);
  EXPECT_FALSE(WaitingArea(window, &invalid)) << "invalidated whole and updated";
  EXPECT_EQ(newDs.Byte(ZR_DS_PANEL_OPEN), 1);

  // Invalidating without updating leaves the whole content waiting.
  const Rect whole = {0, 0, 300, 400};
  WInvalRect(window, &whole);
  ASSERT_TRUE(WaitingArea(window, &invalid));
  EXPECT_TRUE(DEqualRect(&invalid, &whole));
  WUpdate(window);

  // No window was created under this handle, so the root record names a window without a record.
  // The beep count must stay where the first rebinding left it.
  const uInt32 gone = 0x7777;
  std::memcpy(newDs.Root() + kHdrExtWindow, &gone, 4);
  std::memcpy(newDs.Root() + kHdrExtDataSpace, &newDs.handle, 4);
  DSRebindPanel(newDs.heap, newDs.ds, oldDs.ds);
  EXPECT_EQ(WBeepCount(), beeps + 1);
}
}  // namespace
