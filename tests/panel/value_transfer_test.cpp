// Values between running code and the panel, on a data space written by
// hand: two data-controller entries (60 bytes each, written byte by byte)
// and their transfer records, a type map of the same layout, an update
// queue, the VI that owns it. The writers' routines by their type and mode
// tables, the queue's events and its batching timer, drains nested and
// appended to, synchronisation entries, latch-action Booleans, flat-handle
// lengths, the release of idle memory, and the slots compiled code calls.
#include <atomic>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "panel/methods/transfer/chart_history_record.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/slot_call_block.h"
#include "zr/data_sharing.h"
#include "zr/fpdco.h"
#include "zr/main_event_services.h"
#include "zr/memory.h"
#include "zr/panel_observers.h"
#include "zr/remote_conn.h"
#include "zr/server.h"
#include "zr/strings.h"
#include "zr/ui_services.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_run_procs.h"

namespace value_transfer_test {

using tdb::Cluster;
using tdb::Opaque;
using tdb::Scalar;

// The data space: the engine's header (336 bytes), the table of two
// entries at 336, entry 0's record at 456 (an I32: header, then five
// values from 468), entry 1's at 488 (a string handle: values from 500).
constexpr int32 kTable = 336, kHeader0 = 456, kData0 = 468, kHeader1 = 488, kData1 = 500, kEnd = 520;

// clang-format off
const uInt8 kEntries[2 * 60] = {
    // entry 0: an I32 numeric
    0x00, 0x00,              //  0 index 0
    0x00,                    //  2
    0x00,                    //  3 flags
    0x01,                    //  4 header byte 11 set at set-up
    0x00,                    //  5
    0x01,                    //  6 flat
    0x00,                    //  7
    0xC8, 0x01, 0x00, 0x00,  //  8 transfer header at 456
    0x02, 0x00, 0x00, 0x00,  // 12 type-map element 2
    0x04, 0x00, 0x00, 0x00,  // 16 size 4
    0x00, 0x00,              // 20
    0x00,                    // 22 no preset diagram cell
    0x00,                    // 23 not atomic
    0xD4, 0x01, 0x00, 0x00,  // 24 operate data at 468
    0xDC, 0x01, 0x00, 0x00,  // 28 transfer copy at 476
    0x00, 0x00, 0x00, 0x00,  // 32 no diagram cell
    0x00, 0x00, 0x00, 0x00,  // 36 no element size
    0x00, 0x00,              // 40, 41
    0x00, 0x00,              // 42 no array header, 43 no dimensions
    0x03,                    // 44 copy routine 3: four bytes
    0x00, 0x00,              // 45
    0x81,                    // 47 publishes to a binding: every write is worth queueing
    0x00, 0x00, 0x00, 0x00,  // 48 own routine
    0x00, 0x00, 0x00, 0x00,  // 52 conversion
    0x00, 0x00, 0x00, 0x00,  // 56 after copy-in
    // entry 1: a string
    0x01, 0x00,              //  0 index 1
    0x00, 0x00,              //  2, 3
    0x00,                    //  4 header byte 11 left clear
    0x00,                    //  5
    0x00,                    //  6 not flat
    0x00,                    //  7
    0xE8, 0x01, 0x00, 0x00,  //  8 transfer header at 488
    0x03, 0x00, 0x00, 0x00,  // 12 type-map element 3
    0x04, 0x00, 0x00, 0x00,  // 16 size 4 (the handle)
    0x00, 0x00, 0x00, 0x00,  // 20, 22, 23
    0xF4, 0x01, 0x00, 0x00,  // 24 operate data at 500
    0xFC, 0x01, 0x00, 0x00,  // 28 transfer copy at 508
    0x00, 0x00, 0x00, 0x00,  // 32 no diagram cell
    0x01, 0x00, 0x00, 0x00,  // 36 elements of one byte
    0x00, 0x00,              // 40, 41
    0x04, 0x00,              // 42 a length word before the bytes, 43 no dimensions (one counted)
    0x07,                    // 44 copy routine 7: a string handle
    0x00, 0x00, 0x00,        // 45, 47
    0x00, 0x00, 0x00, 0x00,  // 48
    0x00, 0x00, 0x00, 0x00,  // 52
    0x00, 0x00, 0x00, 0x00,  // 56
};
// clang-format on

constexpr uint8_t kI32 = 0x03;

tdb::Desc Header() { return Cluster({Scalar(kI32), Scalar(kI32), Scalar(kI32)}); }
tdb::Desc Record(const tdb::Desc &value) { return Cluster({Header(), value, value, value, value, value}); }

// What the own copy routine (15) of entry 0 does besides copying: set by
// the tests that reach into a drain.
std::function<void(void *destination)> gDuringCopy;

MgErr OwnCopy(UPtr, const FPDCO *, const void *source, void *destination) {
  std::memcpy(destination, source, 4);
  if (gDuringCopy) gDuringCopy(destination);
  return kErrNone;
}

class ValueTransferTest : public ExecTest {
 protected:
  void StartWith(const std::string &config) {
    ASSERT_NO_FATAL_FAILURE(Start(config));
    viOwner = std::make_unique<VI>();  // after the memory manager is up
    vi = viOwner.get();
    ResetUpdateDrainReport();
    ds = block.data() + (16 - uintptr_t(block.data()) % 16) % 16;
    std::memcpy(ds + ZR_DS_TAG, "DATA", 4);
    std::memcpy(ds + kTable, kEntries, sizeof kEntries);
    typeMap = NewHandleOf(Cluster({Opaque(336, 4), Opaque(120, 4), Record(Scalar(kI32)), Record(tdb::Str())}).Native());
    ASSERT_NE(typeMap, nullptr);
    ASSERT_EQ(DataSize(*typeMap), kEnd) << "the type map lays the data space out as the entries say";
    DSField<UHandle>(ds, ZR_DS_TYPE_MAP) = typeMap;
    DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = 2;
    DSField<UPtr>(ds, ZR_DS_CONTROLLERS) = ds + kTable;
    DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = &ds;
    DSField<VI *>(ds, ZR_DS_VI) = vi;
    DSByte(ds, ZR_DS_NEEDS_STAGE) = 1;
    vi->dataSpace = &ds;
    queue = NewUpdateQueue(16);
    ASSERT_NE(queue, nullptr);
    DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) = queue;
    for (int32 i = 0; i < 2; ++i) FPDCOInit(ds, DSController(ds, i), true);
    (void)TakeUpdateEvents();
  }
  void TearDown() override {
    gDuringCopy = nullptr;
    if (ds) {
      DiscardUpdateQueue(ds);
      for (UHandle *h : {&Handle(kData1, kCopyValue), &Handle(kData1, kCopyTransfer), &Handle(kData1, kCopyOld),
                         &Handle(kData1, kCopyExt)})
        DSDisposeHandle(*h);
      FPDCODisposeTransferLocks(ds);
      DisposeUpdateQueue(queue);
    }
    DSDisposeHandle(typeMap);
    viOwner.reset();
    ExecTest::TearDown();
  }

  static UHandle NewHandleOf(const tdb::Bytes &bytes) {
    UHandle h = DSNewHandle(bytes.size());
    if (h) std::memcpy(*h, bytes.data(), bytes.size());
    return h;
  }
  // The code-12 events of the queue posted since the last call.
  static int32 TakeUpdateEvents() {
    int32 n = 0;
    WEventRec event;
    while (WGetNextEvent(&event))
      if (event.kind == kEvtVIEvent && event.GetI32(kVIEventCode) == kUpdateQueueEventCode) ++n;
    return n;
  }
  uInt8 &Byte(int32 offset) { return ds[offset]; }
  int32 &At(int32 offset) { return DSField<int32>(ds, size_t(offset)); }
  UHandle &Handle(int32 data, FPDCOCopy copy) { return DSField<UHandle>(ds, size_t(data + 4 * copy)); }
  FPDCO *Entry(int32 i) { return DSController(ds, i); }
  // Entry 0 copies with its own routine (15), OwnCopy, reached through the
  // data space's code word.
  void UseOwnCopyForEntry0() {
    constexpr uintptr_t kCodeBase = 0x1000;
    DSField<uintptr_t>(ds, ZR_DS_CODE_WORD) = kCodeBase;
    Entry(0)->copyProc = 15;
    Entry(0)->ownCopy = int32(uInt32(uintptr_t(&OwnCopy) - kCodeBase));
  }
  void SetHeader(int32 header, uInt8 b0, uInt8 b1, uInt8 b2) {
    Byte(header) = b0;
    Byte(header + 1) = b1;
    Byte(header + 2) = b2;
  }
  void Drain(bool clearPosted = true) { ProcessUpdateQueue(&ds, vi, clearPosted); }

  std::unique_ptr<VI> viOwner;
  VI *vi = nullptr;
  std::vector<uInt8> block = std::vector<uInt8>(1024 + 16);
  UPtr ds = nullptr;
  UHandle typeMap = nullptr;
  HeapUpdateQueue *queue = nullptr;
};

// Set-up and the routines read the fields the entries name: header byte
// 11 from entry byte 4, the entry lock in header bytes 4 to 7, the value
// moved at the transfer copy (entry word 24 + 2 x word 16), the diagram
// value waiting in header byte 1, the string deep-copied.
TEST_F(ValueTransferTest, SetUpAndTheRoutinesUseTheFieldsOfTheEntries) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  EXPECT_EQ(Byte(kHeader0 + 11), 1);
  EXPECT_EQ(Byte(kHeader1 + 11), 0);
  EXPECT_NE(FPDCOEntryLock(TransferHeaderAt(ds + kHeader0)), nullptr);
  EXPECT_NE(FPDCOEntryLock(TransferHeaderAt(ds + kHeader1)), nullptr);
  EXPECT_NE(FPDCOEntryLock(TransferHeaderAt(ds + kHeader0)), FPDCOEntryLock(TransferHeaderAt(ds + kHeader1)));

  const int32 v = 0x11223344;
  ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteDiagram), kErrNone);
  const uInt8 moved[4] = {0x44, 0x33, 0x22, 0x11};
  EXPECT_EQ(std::memcmp(ds + 476, moved, 4), 0) << "the transfer copy of entry 0";
  EXPECT_EQ(At(kData0), 0) << "the operate data belongs to the main thread";
  EXPECT_EQ(Byte(kHeader0 + 1), 1);
  ASSERT_EQ(queue->count, 1);
  UpdateQueueEntry e;
  ASSERT_TRUE(UpdateQueuePeek(queue, 0, &e));
  EXPECT_EQ(e.dsHandle, &ds);
  EXPECT_EQ(e.type, kUQUpdateControl);
  EXPECT_EQ(e.a, 0);

  Drain();
  EXPECT_EQ(At(kData0), v) << "moved into the operate data";
  EXPECT_EQ(Byte(kHeader0 + 1), 0);
  EXPECT_EQ(queue->count, 0);

  LStrHandle text = reinterpret_cast<LStrHandle>(DSNewHandle(9));
  ASSERT_NE(text, nullptr);
  std::memcpy(*text, "\5\0\0\0hello", 9);
  ASSERT_EQ(FPDCOWrite(ds, 1, &text, kFPDCOWriteDiagram), kErrNone);
  UHandle copied = Handle(kData1, kCopyTransfer);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, reinterpret_cast<UHandle>(text)) << "a deep copy";
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*copied) + 4, 5), "hello");
  LStrHandle read = nullptr;
  ASSERT_EQ(FPDCORead(ds, 1, &read, kFPDCOReadAlways), kErrNone);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*read)), size_t(LStrLen(*read))), "hello");
  DSDisposeHandle(reinterpret_cast<UHandle>(read));
  DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

// FPDCOWrite by its type table: whether the value is stored, the header
// bytes after, whether an update is queued. Entry 0 is flat: a value equal
// to the transfer copy is compared and skipped unless header byte 9 says
// always copy.
TEST_F(ValueTransferTest, WritesFollowTheTypeTable) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  const struct Case {
    const char *what;
    int32 type;
    uInt8 transfer;                // the data space's panel-transfer byte
    uInt8 b0, b1, b2, alwaysCopy;  // header before
    bool same;                     // the value equals the transfer copy
    bool stored;
    uInt8 a0, a1, a2;  // header after
    bool queued;
  } cases[] = {
      {"a diagram write while the panel takes none", 0, 0, 1, 0, 0, 0, false, false, 1, 0, 0, false},
      {"a diagram write", 0, 1, 1, 0, 0, 0, false, true, 0, 1, 0, true},
      {"a diagram write while one is queued", 0, 1, 0, 1, 0, 0, false, true, 0, 1, 0, false},
      {"a diagram write after a store that did not queue", 0, 1, 0, 1, 1, 0, false, true, 0, 1, 0, true},
      {"a panel write", 1, 0, 0, 1, 1, 0, false, true, 1, 0, 0, false},
      {"a panel write while the panel takes diagram values", 1, 1, 0, 1, 0, 0, false, true, 1, 0, 0, false},
      {"a write for both", 2, 0, 0, 0, 0, 0, false, true, 1, 1, 0, true},
      {"a forced write while the panel takes none", 3, 0, 1, 0, 0, 0, false, true, 0, 1, 0, true},
      {"a forced write while the panel takes values", 3, 1, 0, 0, 0, 0, false, true, 1, 1, 0, true},
      {"an unknown type while the panel takes none", 7, 0, 0, 0, 0, 0, false, false, 0, 0, 0, false},
      {"the same value", 0, 1, 0, 0, 0, 0, true, false, 0, 0, 0, false},
      {"the same value with always copy", 0, 1, 0, 0, 0, 1, true, true, 0, 1, 0, true},
      {"the same value for both", 2, 0, 0, 0, 0, 0, true, false, 1, 0, 0, false},
      {"the same value forced while the panel takes none", 3, 0, 0, 0, 0, 0, true, false, 0, 0, 0, false},
  };
  int32 next = 100;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Drain();
    ASSERT_EQ(queue->count, 0);
    DSByte(ds, kDSPanelTransfer) = c.transfer;
    SetHeader(kHeader0, c.b0, c.b1, c.b2);
    Byte(kHeader0 + 9) = c.alwaysCopy;
    const int32 before = At(kData0 + 8);
    const int32 v = c.same ? before : ++next;
    EXPECT_EQ(FPDCOWrite(ds, 0, &v, c.type), kErrNone);
    if (c.stored) {
      EXPECT_EQ(At(kData0 + 8), v);
    } else {
      EXPECT_EQ(At(kData0 + 8), before) << "nothing stored";
    }
    EXPECT_EQ(Byte(kHeader0), c.a0);
    EXPECT_EQ(Byte(kHeader0 + 1), c.a1);
    EXPECT_EQ(Byte(kHeader0 + 2), c.a2);
    EXPECT_EQ(queue->count, c.queued ? 1 : 0);
  }
}

// FPDCORead by its mode table.
TEST_F(ValueTransferTest, ReadsFollowTheModeTable) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  const struct Case {
    int32 mode;
    uInt8 b0, b1;
    bool copied;
    uInt8 a0, a1;
  } cases[] = {
      {0, 1, 1, true, 0, 1}, {0, 0, 1, false, 0, 1}, {1, 1, 1, true, 1, 0},  {1, 1, 0, false, 1, 0},
      {2, 0, 0, true, 0, 0}, {2, 1, 1, true, 1, 1},  {3, 1, 1, false, 1, 1}, {-1, 1, 1, false, 1, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " bytes " << int(c.b0) << int(c.b1));
    At(kData0 + 8) = 77;
    SetHeader(kHeader0, c.b0, c.b1, 0);
    int32 into = -1;
    EXPECT_EQ(FPDCORead(ds, 0, &into, c.mode), kErrNone);
    EXPECT_EQ(into, c.copied ? 77 : -1);
    EXPECT_EQ(Byte(kHeader0), c.a0);
    EXPECT_EQ(Byte(kHeader0 + 1), c.a1);
  }
  int32 into = -1;
  EXPECT_EQ(FPDCORead(ds, 2, &into, kFPDCOReadAlways), kErrNone) << "an index past the table";
  EXPECT_EQ(FPDCOWrite(ds, -1, &into, kFPDCOWriteBoth), kErrNone);
  EXPECT_EQ(into, -1);
}

// Without batching appends post one code-12 event until a drain started by
// it; the entry's waiting byte coalesces writes of one control into one
// entry, and the drain shows the last value.
TEST_F(ValueTransferTest, WritesCoalesceIntoOneEntryAndOneEvent) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  for (int32 v : {5, 6, 7}) ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteDiagram), kErrNone);
  LStrHandle none = nullptr;
  ASSERT_EQ(FPDCOWrite(ds, 1, &none, kFPDCOWriteDiagram), kErrNone);
  EXPECT_EQ(queue->count, 1) << "entry 1 is not displayed: it waits in its record";
  EXPECT_EQ(Byte(kHeader1 + 1), 1);
  EXPECT_EQ(TakeUpdateEvents(), 1);
  EXPECT_EQ(queue->posted, 1);
  Drain(false);
  EXPECT_EQ(At(kData0), 7);
  EXPECT_EQ(queue->posted, 1) << "a drain not started by the event leaves it outstanding";
  const int32 eight = 8;
  ASSERT_EQ(FPDCOWrite(ds, 0, &eight, kFPDCOWriteDiagram), kErrNone);
  EXPECT_EQ(TakeUpdateEvents(), 0);
  Drain(true);
  EXPECT_EQ(At(kData0), 8);
  const int32 nine = 9;
  ASSERT_EQ(FPDCOWrite(ds, 0, &nine, kFPDCOWriteDiagram), kErrNone);
  EXPECT_EQ(TakeUpdateEvents(), 1) << "after the event's drain a new event";
}

// "FPUpdateRate", "useOldData" and "useOldDataOnArrays" are read when the
// execution engine starts, as here (missing: 10, true, true). The previous-value
// buffer of a drained control takes the value shown before only while
// both Booleans are true.
TEST_F(ValueTransferTest, TheTransferKeysAreReadAtStart) {
  const struct Case {
    const char *config;
    int32 rate;
    bool useOldData, useOldDataOnArrays;
  } cases[] = {
      {"", 10, true, true},
      {"FPUpdateRate=0\n", 0, true, true},
      {"FPUpdateRate=0\nuseOldData=False\n", 0, false, true},
      {"FPUpdateRate=0\nuseOldDataOnArrays=False\n", 0, true, false},
      {"FPUpdateRate=0\nuseOldData=False\nuseOldDataOnArrays=False\n", 0, false, false},
  };
  ASSERT_NO_FATAL_FAILURE(StartWith(""));
  int32 next = 3;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.config);
    UseConfig(c.config);
    ReadPanelTransferSettings();
    EXPECT_EQ(PanelTransfer().updateRate, c.rate);
    EXPECT_EQ(PanelTransfer().useOldData, c.useOldData);
    EXPECT_EQ(PanelTransfer().useOldDataOnArrays, c.useOldDataOnArrays);
    const int32 shown = At(kData0), v = ++next;
    At(kData0 + 12) = -1;
    ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteDiagram), kErrNone);
    if (c.rate) HandleUpdateQueueTimer();
    Drain();
    EXPECT_EQ(At(kData0), v);
    EXPECT_EQ(At(kData0 + 12), c.useOldData && c.useOldDataOnArrays ? shown : -1) << "the previous value";
  }
}

// The ring hands entries out oldest first while its positions wrap past
// its end and when it doubles from full with its oldest entry in the
// middle.
TEST_F(ValueTransferTest, TheQueueKeepsItsOrderAcrossTheRingsEndAndItsGrowth) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  HeapUpdateQueue *small = NewUpdateQueue(4);
  ASSERT_NE(small, nullptr);
  DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) = small;
  std::vector<int32> out;
  auto take = [&](int32 n) {
    for (int32 i = 0; i < n; ++i) {
      UpdateQueueEntry e;
      int32 count = 0;
      ASSERT_EQ(DequeueUpdate(ds, &e, &count), kErrNone);
      ASSERT_GT(count, 0);
      out.push_back(e.a);
    }
  };
  for (int32 a : {1, 2, 3}) ASSERT_EQ(UpdateQueueAdd(ds, a, 0, kUQBindingStatus), kErrNone);
  take(2);
  for (int32 a : {4, 5, 6}) ASSERT_EQ(UpdateQueueAdd(ds, a, 0, kUQBindingStatus), kErrNone);
  EXPECT_EQ(small->capacity, 4) << "full, its positions wrapped past the end";
  EXPECT_EQ(small->head, 2);
  ASSERT_EQ(UpdateQueueAdd(ds, 7, 0, kUQBindingStatus), kErrNone);
  EXPECT_EQ(small->capacity, 8);
  take(5);
  EXPECT_EQ(out, (std::vector<int32>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(small->count, 0);
  DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) = queue;
  DisposeUpdateQueue(small);
  (void)TakeUpdateEvents();
}

// With FPUpdateRate 10 a control update registers the data space once and
// arms timer 18; synchronisation and clearing post at once; the timer's
// handler drains every registered queue and the timer is killed when the
// list empties.
TEST_F(ValueTransferTest, BatchedUpdatesWaitForTimer18) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=10\n"));
  for (int32 v : {5, 6}) {
    ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteDiagram), kErrNone);
    Byte(kHeader0 + 2) = 1;  // queue again
  }
  EXPECT_EQ(queue->count, 2);
  EXPECT_EQ(DeferredUpdateCount(), 1) << "registered once";
  EXPECT_EQ(queue->deferred, 1);
  EXPECT_EQ(TakeUpdateEvents(), 0);
  ASSERT_EQ(UpdateQueueAdd(ds, 0, 0, kUQClearIndicators), kErrNone);
  EXPECT_EQ(TakeUpdateEvents(), 1) << "clearing posts at once";
  EXPECT_EQ(WStartTimer(kRootWindow, 10, kUpdateQueueTimer), 0) << "timer 18 runs already";
  // What the main event procedure runs for the timer's event.
  HandleUpdateQueueTimer();
  EXPECT_EQ(At(kData0), 6);
  EXPECT_EQ(queue->count, 0);
  EXPECT_EQ(DeferredUpdateCount(), 0);
  EXPECT_EQ(queue->deferred, 0);
  EXPECT_EQ(WKillTimer(kRootWindow, kUpdateQueueTimer), 0) << "killed with the last registration";
  const int32 seven = 7;
  ASSERT_EQ(FPDCOWrite(ds, 0, &seven, kFPDCOWriteDiagram), kErrNone);
  EXPECT_EQ(DeferredUpdateCount(), 1) << "registered again by the next update";
}

// A drain asked for while one runs returns at once and leads to one more
// code-12 event; an entry appended during a drain waits for the next one.
TEST_F(ValueTransferTest, NestedDrainsAndAppendsDuringADrainWaitForTheNextDrain) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  UseOwnCopyForEntry0();
  // The drain keeps the shown value as the previous one (outside the entry
  // lock): a drain and a write of the control's next value come in there.
  int32 nested = 0;
  gDuringCopy = [&](void *destination) {
    if (destination != ds + kData0 + 12 || nested++) return;
    Drain();
    EXPECT_EQ(queue->busy, 2) << "refused";
    Byte(kHeader0 + 2) = 1;  // as after a store that did not queue
    const int32 v = 2;
    EXPECT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWriteDiagram), kErrNone);
    EXPECT_EQ(queue->count, 1) << "appended while the drain runs";
  };
  const int32 one = 1;
  ASSERT_EQ(FPDCOWrite(ds, 0, &one, kFPDCOWriteDiagram), kErrNone);
  EXPECT_EQ(TakeUpdateEvents(), 1);
  Drain();
  EXPECT_EQ(nested, 1);
  EXPECT_EQ(At(kData0), 2) << "the transfer copy holds the latest value";
  EXPECT_EQ(queue->count, 1) << "the append waits for the next drain";
  EXPECT_EQ(queue->busy, 0);
  EXPECT_EQ(TakeUpdateEvents(), 1) << "one event: the append's, the refused drain's re-post being its duplicate";
  Drain();
  EXPECT_EQ(nested, 2);
  EXPECT_EQ(queue->count, 0);
  EXPECT_EQ(queue->busy, 0);
  EXPECT_EQ(TakeUpdateEvents(), 0);
}

// A drain of more entries than one take of the queue's lock removes, with
// control updates of both entries among entries that name no controller
// of the table, another data space's handle, and other types: every update
// runs once and in order, and each entry that names nothing is dropped and
// reported.
TEST_F(ValueTransferTest, ADrainRunsEveryUpdateOnceAmongEntriesThatNameNothing) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  UseOwnCopyForEntry0();
  // A data space that shares the queue but is not one of the VI's: its
  // header holds the queue, its handle and the VI, and every other byte
  // is 0x7F: its controller count is large and its table pointer points
  // nowhere, so that a read through them would fault.
  std::vector<uInt8> strangerBlock(ZR_DS_HEADER_SIZE + 16, 0x7F);
  UPtr stranger = strangerBlock.data() + (16 - uintptr_t(strangerBlock.data()) % 16) % 16;
  DSField<HeapUpdateQueue *>(stranger, ZR_DS_UPDATE_QUEUE) = queue;
  DSField<UHandle>(stranger, ZR_DS_SELF_HANDLE) = &stranger;
  DSField<VI *>(stranger, ZR_DS_VI) = vi;
  const struct Pattern {
    bool ofTheVI;
    int32 type, a;
    bool movesEntry0, dropped;
  } pattern[] = {
      {true, kUQUpdateControl, 0, true, false},   {true, kUQUpdateControl, 2, false, false},
      {false, kUQUpdateControl, 0, false, true},  {true, kUQUpdateControl, 1, false, false},
      {true, kUQUpdateControl, -7, false, false}, {true, kUQNoop, 0, false, true},
      {true, kUQUpdateControl, 0, true, false},   {true, kUQUpdateControl, 0x7FFFFFFF, false, false},
      {true, kUQBindingStatus, 0, false, false},
  };
  // 63 entries: more than one take of the queue's lock removes.
  constexpr int32 kRounds = 7;
  int32 expectedMoves = 0, expectedDropped = 0, expectedBadIndex = 0;
  for (int32 round = 0; round < kRounds; ++round) {
    for (const Pattern &p : pattern) {
      ASSERT_EQ(UpdateQueueAdd(p.ofTheVI ? ds : stranger, p.a, 0, p.type), kErrNone);
      expectedMoves += p.movesEntry0;
      expectedDropped += p.dropped;
      expectedBadIndex += p.ofTheVI && p.type == kUQUpdateControl && (p.a < 0 || p.a >= 2);
    }
  }
  ASSERT_EQ(queue->count, kRounds * int32(std::size(pattern)));
  // The transfer copy changes between the moves only through the hook:
  // each move of entry 0 bumps it for the next.
  std::vector<int32> moved;
  At(kData0 + 8) = 1;
  gDuringCopy = [&](void *destination) {
    if (destination != ds + kData0) return;
    moved.push_back(At(kData0));
    At(kData0 + 8) = At(kData0) + 1;
  };
  const std::string out = CaptureDebugOutput([&] { Drain(); });
  EXPECT_EQ(queue->count, 0);
  ASSERT_EQ(int32(moved.size()), expectedMoves) << "every update of entry 0 once";
  for (int32 i = 0; i < expectedMoves; ++i) EXPECT_EQ(moved[size_t(i)], i + 1) << "in order";
  EXPECT_EQ(UpdateDrainReportCounts().dropped, expectedDropped);
  int32 badIndex = 0;
  for (size_t at = out.find("FPDCO index out of table range"); at != std::string::npos;
       at = out.find("FPDCO index out of table range", at + 1))
    ++badIndex;
  EXPECT_EQ(badIndex, expectedBadIndex) << "each update naming no controller is reported";
  (void)TakeUpdateEvents();
}

// A writer thread writes entry 0's values one after another while the
// main thread drains: the operate data takes them in order, and once the
// writer is done and the last drain has run it holds the last value.
TEST_F(ValueTransferTest, DrainsWhileAThreadWritesShowEveryLastValueInOrder) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  constexpr int32 kLast = 20000;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    // A failed write ends the writer, never the loop that waits for it.
    for (int32 v = 1; v <= kLast; ++v) {
      if (FPDCOWrite(ds, 0, &v, kFPDCOWriteForced) != kErrNone) {
        ADD_FAILURE() << "write of " << v << " failed";
        break;
      }
    }
    done = true;
  });
  int32 seen = 0;
  for (bool last = false; !last;) {
    last = done.load();
    Drain();
    const int32 now = At(kData0);
    EXPECT_GE(now, seen) << "a value older than one shown";
    if (now < seen) break;  // the writer is still joined
    seen = now;
    (void)TakeUpdateEvents();
  }
  writer.join();
  EXPECT_EQ(seen, kLast) << "the last value reached the operate data";
  EXPECT_EQ(queue->count, 0);
  EXPECT_EQ(Byte(kHeader0 + 1), 0) << "no diagram value left waiting";
}

// A synchronisation entry names an element of the data space: 1 the root,
// 2 the entry, 3 onwards its own; an index of the element count + 3 or
// more is refused and reported, + 2 goes back on its run queue.
TEST_F(ValueTransferTest, SynchronisationEntriesNameAnElementOfTheDataSpace) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  std::vector<QE> elements(1);
  elements[0].dataSpace = ds;
  elements[0].index = 3;
  elements[0].runningCtx = ExecUIContext();
  DSField<int32>(ds, ZR_DS_ELEMENT_COUNT) = 1;
  DSField<QE *>(ds, ZR_DS_ELEMENTS) = elements.data();
  ASSERT_EQ(UpdateQueueAdd(ds, 0, 1 + 3, kUQSynchronize), kErrNone);
  std::string said = CaptureDebugOutput([&] { Drain(); });
  EXPECT_NE(said.find("bad QE Index in kUQSynchronize branch"), std::string::npos) << said;
  EXPECT_TRUE(TakeAll(ExecUIContext()->preq).empty());
  ASSERT_EQ(UpdateQueueAdd(ds, 0, 1 + 2, kUQSynchronize), kErrNone);
  said = CaptureDebugOutput([&] { Drain(); });
  EXPECT_EQ(said.find("bad QE Index"), std::string::npos) << said;
  const std::vector<QE *> queued = TakeAll(ExecUIContext()->preq);
  ASSERT_EQ(queued.size(), 1u);
  EXPECT_EQ(queued[0], &elements[0]);
  EXPECT_EQ(UpdateDrainReportCounts().dropped, 1);
  DSField<QE *>(ds, ZR_DS_ELEMENTS) = nullptr;
  DSField<int32>(ds, ZR_DS_ELEMENT_COUNT) = 0;
}

// A latch-action Boolean read by the diagram returns to rest (bit 1 of the
// mechanism) unless it is there already (bit 0 equal to it); the rest
// value is written in the transfer copy at the given offset, both waiting
// bytes are set, activity is signalled, and one update is queued unless
// one already is.
TEST_F(ValueTransferTest, LatchedBooleansReturnToRest) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  const struct Case {
    int32 mechanism;
    uInt8 b1;
    bool reset;
    uInt8 rest;
    bool queued;
  } cases[] = {
      {0, 0, false, 0, false}, {3, 0, false, 0, false}, {1, 0, true, 0, true},
      {2, 0, true, 1, true},   {1, 1, true, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "mechanism " << c.mechanism << " waiting " << int(c.b1));
    Drain();
    SetHeader(kHeader0, 0, c.b1, 0);
    At(kData0 + 8) = 0x5A5A5A5A;
    const int32 signals = FPActivitySignals();
    EXPECT_EQ(LatchedBoolTxDataHasBeenRead(ds, 0, ds + kHeader0, ds + kData0, 4, 0, 1, c.mechanism, 0), kErrNone);
    if (!c.reset) {
      EXPECT_EQ(At(kData0 + 8), 0x5A5A5A5A);
      EXPECT_EQ(Byte(kHeader0), 0);
      EXPECT_EQ(FPActivitySignals(), signals);
    } else {
      EXPECT_EQ(Byte(kData0 + 8), 0x5A);
      EXPECT_EQ(Byte(kData0 + 9), c.rest) << "the byte at the offset";
      EXPECT_EQ(Byte(kData0 + 10), 0x5A);
      EXPECT_EQ(Byte(kHeader0), 1);
      EXPECT_EQ(Byte(kHeader0 + 1), 1);
      EXPECT_EQ(FPActivitySignals(), signals + 1);
    }
    EXPECT_EQ(queue->count, c.queued ? 1 : 0);
  }
}

// Flat-handle transfers while nobody looks: length 0 the whole source
// (the transfer handle made to its size, emptied for a null source), the
// top bit exactly the low bits, -1 the size the source's dimensions give;
// a length below that is refused. All set the three header bytes.
TEST_F(ValueTransferTest, FlatHandleTransfersMoveTheLengthTheyAreGiven) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  UHandle source = DSNewHandle(9);
  ASSERT_NE(source, nullptr);
  const uInt8 bytes[9] = {5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e'};  // a length word of 5
  std::memcpy(*source, bytes, 9);
  ASSERT_EQ(WriteFlatHandleTransferData(ds, 1, &source, 0, 0, 0), kErrNone);
  UHandle &transfer = Handle(kData1, kCopyTransfer);
  ASSERT_NE(transfer, nullptr);
  EXPECT_EQ(DSGetHandleSize(transfer), 9);
  EXPECT_EQ(std::memcmp(*transfer, bytes, 9), 0);
  EXPECT_EQ(Byte(kHeader1), 1);
  EXPECT_EQ(Byte(kHeader1 + 1), 1);
  EXPECT_EQ(Byte(kHeader1 + 2), 1);
  EXPECT_EQ(queue->count, 0);

  (*source)[4] = 'x';
  (*source)[5] = 'y';
  ASSERT_EQ(WriteFlatHandleTransferData(ds, 1, &source, 0, 0, int32(0x80000005u)), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*transfer), 9), std::string("\5\0\0\0xbcde", 9)) << "five bytes only";
  ASSERT_EQ(WriteFlatHandleTransferData(ds, 1, &source, 0, 0, -1), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*transfer), 9), std::string("\5\0\0\0xycde", 9));
  std::string said =
      CaptureDebugOutput([&] { EXPECT_NE(WriteFlatHandleTransferData(ds, 1, &source, 0, 0, 8), kErrNone); });
  EXPECT_NE(said.find("bad handle size in WriteFlatHandleTransferData()"), std::string::npos) << said;
  EXPECT_EQ(DSGetHandleSize(transfer), 9);

  UHandle into = nullptr;
  ASSERT_EQ(ReadFlatHandleTransferData(ds, 1, &into, 0, 0, 0), kErrNone);
  ASSERT_NE(into, nullptr);
  EXPECT_EQ(DSGetHandleSize(into), 9);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*into), 9), std::string("\5\0\0\0xycde", 9));
  std::memset(*into, 0, 9);
  ASSERT_EQ(ReadFlatHandleTransferData(ds, 1, &into, 0, 0, int32(0x80000002u)), kErrNone);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(*into), 9), std::string("\5\0\0\0\0\0\0\0\0", 9));
  said = CaptureDebugOutput([&] { EXPECT_NE(ReadFlatHandleTransferData(ds, 1, &into, 0, 0, 3), kErrNone); });
  EXPECT_NE(said.find("bad handle size in ReadFlatHandleTransferData()"), std::string::npos) << said;

  UHandle nothing = nullptr;
  ASSERT_EQ(WriteFlatHandleTransferData(ds, 1, &nothing, 0, 0, 0), kErrNone);
  EXPECT_EQ(transfer, nullptr) << "emptied";
  ASSERT_EQ(ReadFlatHandleTransferData(ds, 1, &into, 0, 0, 0), kErrNone);
  EXPECT_EQ(into, nullptr) << "the destination disposed and cleared";
  DSDisposeHandle(source);
}

// Idle memory: the diagram copies of the entries that are not flat give
// back their storage and are marked to be read again, unless the cell is
// preset; flat entries are left alone; a VI of flag 0x20000 keeps its
// diagram copies; a data space in use by a call keeps its values.
TEST_F(ValueTransferTest, DeallocateVIDataReleasesTheDiagramCopiesOfIdleVIs) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  auto FillDiagramCopy = [&] {
    UHandle &h = Handle(kData1, kCopyExt);
    if (!h) h = DSNewHandle(4 + 100);
    ASSERT_NE(h, nullptr);
    std::memset(*h, 0, 4 + 100);
    (*h)[0] = 100;
    At(kData0 + 16) = 1234;
  };
  const struct Case {
    const char *what;
    uInt32 viFlags;
    uInt8 preset;
    bool released, marked;
  } cases[] = {
      {"an idle VI", 0, 0, true, true},
      {"a preset diagram cell", 0, 1, true, false},
      {"a VI of flag 0x20000", kVISubroutine, 0, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FillDiagramCopy();
    vi->viFlags = c.viFlags;
    Entry(1)->indicator = c.preset;
    SetHeader(kHeader1, 0, 0, 0);
    const int32 total = DeallocateVIData(&ds);
    EXPECT_EQ(Handle(kData1, kCopyExt) == nullptr, c.released);
    EXPECT_EQ(total >= 104, c.released && !c.preset);
    EXPECT_EQ(Byte(kHeader1), c.marked ? 1 : 0);
    EXPECT_EQ(At(kData0 + 16), 1234) << "a flat entry keeps its diagram copy";
  }
  vi->viFlags = kVISubroutine;
  FillDiagramCopy();
  EXPECT_EQ(DeallocateVIData(&ds), 0) << "nothing could be released";
  EXPECT_EQ(DeallocateVIData(nullptr), 0);
  vi->viFlags = 0;
}

// Activity on the panel fires the data spaces' occurrence once per signal.
TEST_F(ValueTransferTest, PanelWritesSignalActivityOncePerUserAction) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  const int32 v = 3;
  ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWritePanel), kErrNone);  // takes any flag left set
  const int32 before = FPActivitySignals();
  ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWritePanel), kErrNone);
  EXPECT_EQ(FPActivitySignals(), before) << "no event was delivered to the panel";
  SetFPActivityPending();
  ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWritePanel), kErrNone);
  ASSERT_EQ(FPDCOWrite(ds, 0, &v, kFPDCOWritePanel), kErrNone);
  EXPECT_EQ(FPActivitySignals(), before + 1);
  SignalFPActivity(nullptr);
  EXPECT_EQ(FPActivitySignals(), before + 1);
}

// The activity of a remote-side copy's panel goes to its remote side:
// op 13 through the connection of its head observer when that is a
// remote-panel connection (kinds 2 to 4), with the copy's identifiers on
// it; without a connection that is reported. A local head observer takes
// nothing, nor does a VI that is no remote copy.
TEST_F(ValueTransferTest, ARemoteCopysActivityGoesToItsRemoteSide) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  const struct Case {
    const char *what;
    bool remoteCopy;
    int32 kind;
    bool connected;
    bool sent, reported;
  } cases[] = {
      {"a remote-panel connection of kind 2", true, 2, true, true, false},
      {"a remote-panel connection of kind 4", true, 4, true, true, false},
      {"a head observer of kind 1", true, 1, true, false, false},
      {"a remote-panel observer without a connection", true, 3, false, false, true},
      {"a VI that is no remote copy", false, 2, true, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RemoteConnection connection;
    connection.SetVIIds(vi, {5, 9});
    vi->viFlags2 = c.remoteCopy ? uInt32(kVI2RemoteCopy) : 0u;
    ASSERT_EQ(vi->panelObservers.Insert({c.kind, 1, 0, c.connected ? &connection : nullptr}, 0), kErrNone);
    const int32 signals = FPActivitySignals();
    const std::string said = CaptureDebugOutput([&] { SignalFPActivity(ds); });
    EXPECT_EQ(FPActivitySignals(), signals + 1);
    ASSERT_EQ(connection.WriteQueue().size(), c.sent ? 1u : 0u);
    if (c.sent) {
      const ConnMessage &msg = connection.WriteQueue()[0];
      EXPECT_EQ(msg.Op(), kConnOpSignalFPActivity);
      EXPECT_EQ(msg.Get<int32>(kMsgOwner), 5);
      EXPECT_EQ(msg.Get<int32>(kMsgViRefS), 9);
    }
    EXPECT_EQ(said.find("FPPSendSignalFPActivity: could not find FPConnection") != std::string::npos, c.reported)
        << said;
    ASSERT_TRUE(vi->panelObservers.RemoveAt(0));
  }
  vi->viFlags2 = 0;
}

// The drain hands the binding notices (types 5 and 6) to the data-sharing
// binding of their controller; a lookup in the VI's binding list finds the
// binding by the controller's index, and none without a list.
TEST_F(ValueTransferTest, BindingNoticesReachTheBindingOfTheirController) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  ResetRecordedDataSharing();
  ASSERT_EQ(UpdateQueueAdd(ds, 1, 0, kUQBindingStatus), kErrNone);
  ASSERT_EQ(UpdateQueueAdd(ds, 0, 0, kUQBindingValue), kErrNone);
  ASSERT_EQ(UpdateQueueAdd(ds, 1, 0, kUQBindingValue), kErrNone);
  Drain();
  EXPECT_EQ(queue->count, 0);
  const DataSharingRecord drained = RecordedDataSharing();
  EXPECT_EQ(drained.echoEnds, 1);
  EXPECT_EQ(drained.valuesApplied, 2);
  EXPECT_EQ(drained.lastNoticeIndex, 1);
  EXPECT_EQ(UpdateDrainReportCounts().dropped, 0) << "neither is an unknown message";
  EXPECT_EQ(FluxportEndEchoSuppress(vi, 1), 0) << "the VI has no binding list";
  // A list of one binding, for controller 1.
  UHandle list = DSNewHClr(4 + sizeof(FluxportBinding));
  ASSERT_NE(list, nullptr);
  const int32 one = 1;
  std::memcpy(*list, &one, 4);
  FluxportBinding binding{};
  binding.dataIndex = 1;
  binding.control = 288;
  std::memcpy(*list + 4, &binding, sizeof binding);
  vi->dataSharingBindings = list;
  EXPECT_EQ(FluxportEndEchoSuppress(vi, 1), 1);
  EXPECT_EQ(FluxportApplyValue(vi, 1), 1);
  EXPECT_EQ(FluxportApplyValue(vi, 0), 0);
  vi->dataSharingBindings = nullptr;
  DSDisposeHandle(list);
}

// The slots of the value transfer, called as compiled code calls them.
TEST_F(ValueTransferTest, CompiledCodeReachesEachSlot) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  const int32 v = 41;
  EXPECT_EQ(CallSlotFromCompiledCode(434, {Word(ds), 0, Word(&v), kFPDCOWriteDiagram}).eax, 0u);
  EXPECT_EQ(At(kData0 + 8), 41);
  int32 read = 0;
  EXPECT_EQ(CallSlotFromCompiledCode(461, {Word(ds), 0, Word(&read), kFPDCOReadPanel}).eax, 0u);
  EXPECT_EQ(read, 41);
  EXPECT_EQ(Byte(kHeader0 + 1), 0) << "mode 1 cleared the waiting byte";
  Drain();
  EXPECT_EQ(CallSlotFromCompiledCode(442, {Word(ds), 0, 0, kUQUpdateControl}).eax, 0u);
  EXPECT_EQ(queue->count, 1);
  Drain();
  const int32 flat = 42;
  EXPECT_EQ(CallSlotFromCompiledCode(447, {Word(ds), 0, Word(&flat)}).eax, 0u);
  EXPECT_EQ(At(kData0 + 8), 42);
  EXPECT_EQ(Byte(kHeader0 + 2), 1);
  int32 flatRead = 0;
  EXPECT_EQ(CallSlotFromCompiledCode(449, {Word(ds), 0, Word(&flatRead)}).eax, 0u);
  EXPECT_EQ(flatRead, 42);
  UHandle source = DSNewHandle(5);
  ASSERT_NE(source, nullptr);
  std::memcpy(*source, "\1\0\0\0z", 5);
  EXPECT_EQ(CallSlotFromCompiledCode(448, {Word(ds), 1, Word(&source), 0, 0, 0}).eax, 0u);
  ASSERT_NE(Handle(kData1, kCopyTransfer), nullptr);
  EXPECT_EQ((*Handle(kData1, kCopyTransfer))[4], 'z');
  UHandle into = nullptr;
  EXPECT_EQ(CallSlotFromCompiledCode(450, {Word(ds), 1, Word(&into), 0, 0, 0}).eax, 0u);
  ASSERT_NE(into, nullptr);
  EXPECT_EQ((*into)[4], 'z');
  DSDisposeHandle(into);
  DSDisposeHandle(source);
  SetHeader(kHeader0, 0, 0, 0);
  EXPECT_EQ(CallSlotFromCompiledCode(462, {Word(ds), 0, Word(ds + kHeader0), Word(ds + kData0), 4, 0, 0, 1, 0}).eax,
            0u);
  EXPECT_EQ(Byte(kData0 + 8), 0) << "at rest";
  EXPECT_EQ(Byte(kHeader0 + 1), 1);
  const int32 signals = FPActivitySignals();
  (void)CallSlotFromCompiledCode(690, {Word(ds)});
  EXPECT_EQ(FPActivitySignals(), signals + 1);
  // Copy-out and copy-in run the procedure table's entries 15 and 14.
  void *procs[ZR_DS_PROC_TABLE_ENTRIES] = {};
  DSField<void **>(ds, ZR_DS_PROC_TABLE) = procs;
  FillStdVIProcs(ds);
  At(kData0 + 8) = 55;
  SetHeader(kHeader0, 1, 0, 0);
  int32 out = 0;
  EXPECT_EQ(CallSlotFromCompiledCode(464, {Word(ds), 0, Word(&out)}).eax, 0u);
  EXPECT_EQ(out, 55) << "copied out of the transfer copy";
  At(kData0) = 66;
  EXPECT_EQ(CallSlotFromCompiledCode(465, {Word(ds), 0, 0}).eax, 0u);
  EXPECT_EQ(At(kData0 + 8), 66) << "the operate data written into the transfer copy";
  DSField<void **>(ds, ZR_DS_PROC_TABLE) = nullptr;
}

// A ring buffer of a chart-history record: {i32 capacity, [i32 points per
// column,] entries}.
UHandle HistoryBuffer(int32 capacity, int32 header, int32 entrySize, int32 pointsPerColumn = 0) {
  UHandle h = DSNewHClr(size_t(header + capacity * entrySize));
  if (!h) return nullptr;
  std::memcpy(*h, &capacity, 4);
  if (header >= 8) std::memcpy(*h + 4, &pointsPerColumn, 4);
  return h;
}

// The chart-history slots, called as compiled code calls them on records
// of the data space past its two transfer records: 463 makes a record's
// lock and registers the record with the remote panels' chart tables (and
// takes both back), 460 appends flat points, 459 points that hold handles
// (copied, not taken), 458 the columns of a two-dimensional array; each
// append reaches the pending ring only.
TEST_F(ValueTransferTest, CompiledCodeReachesEachChartHistorySlot) {
  ASSERT_NO_FATAL_FAILURE(StartWith("FPUpdateRate=0\n"));
  constexpr int32 kPoints = 600, kStrings = 656, kColumns = 712;
  auto record = [&](int32 offset) { return reinterpret_cast<ChartHistoryRecord *>(ds + offset); };
  const struct {
    int32 offset;
    int16 kind, first;
    int32 capacity, entrySize, pointsPerColumn;
  } records[] = {{kPoints, kChartHistoryPoints, 4, 4, 4, 0},
                 {kStrings, kChartHistoryPoints, 4, 4, 4, 0},
                 {kColumns, 2, 8, 3, 8, 2}};
  std::vector<UHandle> buffers;
  for (const auto &r : records) {
    ChartHistoryRecord *h = record(r.offset);
    *h = {};
    h->elementSize = 4;
    h->kind = r.kind;
    h->firstElement = r.first;
    buffers.push_back(h->main.buffer = HistoryBuffer(r.capacity, r.first, r.entrySize, r.pointsPerColumn));
    buffers.push_back(h->pending.buffer = HistoryBuffer(r.capacity, r.first, r.entrySize, r.pointsPerColumn));
    ASSERT_NE(h->main.buffer, nullptr);
    ASSERT_NE(h->pending.buffer, nullptr);
  }
  ResetRecordedFPChartRegistrations();
  for (const auto &r : records) {
    EXPECT_EQ(CallSlotFromCompiledCode(463, {Word(ds), uint32_t(r.offset), 1}).eax, 0u);
    EXPECT_NE(record(r.offset)->lock, nullptr);
  }
  EXPECT_EQ(RecordedFPChartRegistrations().made, 3);
  EXPECT_EQ(RecordedFPChartRegistrations().lastDataSpace, ds);
  EXPECT_EQ(RecordedFPChartRegistrations().lastRecord, kColumns);

  const int32 points[] = {7, 8, 9};
  EXPECT_EQ(CallSlotFromCompiledCode(460, {Word(ds), Word(points), 3, uint32_t(kPoints)}).eax, 0u);
  const ChartHistoryRecord *p = record(kPoints);
  EXPECT_EQ(p->pending.total, 3);
  EXPECT_EQ(p->pending.next, 3);
  EXPECT_EQ(std::memcmp(*p->pending.buffer + 4, points, sizeof points), 0);
  EXPECT_EQ(p->main.total, 0) << "the main ring is the main thread's";

  const tdb::Bytes str = tdb::Str().Native();
  LStrHandle text = reinterpret_cast<LStrHandle>(DSNewHandle(6));
  ASSERT_NE(text, nullptr);
  std::memcpy(*text, "\2\0\0\0hi", 6);
  Bool32 restarted = 7;
  EXPECT_EQ(
      CallSlotFromCompiledCode(459, {Word(ds), Word(str.data()), Word(&text), 1, uint32_t(kStrings), Word(&restarted)})
          .eax,
      0u);
  const ChartHistoryRecord *s = record(kStrings);
  EXPECT_EQ(s->pending.held, 1);
  EXPECT_EQ(restarted, 0);
  LStrHandle kept = nullptr;
  std::memcpy(&kept, *s->pending.buffer + 4, 4);
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, text) << "a copy of its own";
  EXPECT_EQ(std::string(reinterpret_cast<char *>(LStrBuf(*kept)), size_t(LStrLen(*kept))), "hi");
  DSDisposeHandle(reinterpret_cast<UHandle>(text));

  const tdb::Bytes twoD = tdb::Array({-1, -1}, tdb::Scalar(kI32)).Native();
  UHandle columns = DSNewHClr(8 + 2 * 2 * 4);
  ASSERT_NE(columns, nullptr);
  const int32 shape[2] = {2, 2}, values[4] = {1, 2, 3, 4};
  std::memcpy(*columns, shape, 8);
  std::memcpy(*columns + 8, values, sizeof values);
  EXPECT_EQ(CallSlotFromCompiledCode(458, {Word(ds), Word(twoD.data()), Word(columns), uint32_t(kColumns)}).eax, 0u);
  const ChartHistoryRecord *c = record(kColumns);
  EXPECT_EQ(c->pending.total, 2) << "two columns";
  EXPECT_EQ(std::memcmp(*c->pending.buffer + 8, values, sizeof values), 0);
  DSDisposeHandle(columns);

  for (const auto &r : records) {
    EXPECT_EQ(CallSlotFromCompiledCode(463, {Word(ds), uint32_t(r.offset), 0}).eax, 0u);
    EXPECT_EQ(record(r.offset)->lock, nullptr);
  }
  EXPECT_EQ(RecordedFPChartRegistrations().removed, 3);
  EXPECT_EQ(CallSlotFromCompiledCode(463, {Word(ds), 100, 1}).eax, uint32_t(kErrArg)) << "a record inside the header";
  DSDisposeHandle(reinterpret_cast<UHandle>(kept));
  for (UHandle h : buffers) DSDisposeHandle(h);
}

}  // namespace value_transfer_test
