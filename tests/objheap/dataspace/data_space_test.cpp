// Data spaces: the bare data space of a panel-only VI, binding a data
// space to its VI (the header bytes each VI setting gives), clone chains,
// and disposal.
#include <gtest/gtest.h>

#include <string>

#include "tests/objheap/dataspace/data_space_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/fault_sweep.h"
#include "zr/exec.h"
#include "zr/update_queue.h"
#include "zr/vi_data_space.h"

using dstest::Byte;
using dstest::Field;

// Follows a data space from NewVIDataSpace through InitDataSpace to DisposeDataSpace, mostly by
// reading header fields at their offsets. Creation links the VI and its data space, and
// initialising then fills the header from the VI's flags, panel and code, so a test sets those
// first. A data space initialised for a VI that already has a main one joins its chain as a clone
// and borrows its shared parts. Disposal unlinks it again, and clones should go before the main
// data space.
TEST_F(DataSpaceTest, NewVIDataSpaceHoldsTheHeaderAloneAndLinksBothWays) {
  VI *vi = MakeVI();
  ASSERT_NE(vi->dataSpace, nullptr);
  ASSERT_NE(vi->dsTypeDesc, nullptr);
  // The whole map is compared byte for byte: 16 bytes describing a cluster with one opaque block
  // of 336 bytes.
  EXPECT_EQ(std::vector<uInt8>(*vi->dsTypeDesc, *vi->dsTypeDesc + DSGetHandleSize(vi->dsTypeDesc)),
            dstest::kHeaderTypeMap);
  EXPECT_EQ(DSGetHandleSize(vi->dataSpace), ZR_DS_HEADER_SIZE);
  EXPECT_EQ(Field<UHandle>(vi->dataSpace, ZR_DS_TYPE_MAP), vi->dsTypeDesc);
  EXPECT_EQ(Field<VI *>(vi->dataSpace, ZR_DS_VI), vi);
}

TEST_F(DataSpaceTest, NewVIDataSpaceOutOfMemoryLeavesTheVIWithoutOne) {
  // The body runs again for each allocation that is made to fail, so the VI is local and starts
  // empty every time.
  const int faults = SweepAllocationFaults("NewVIDataSpace", [](FaultRun &run) {
    VI vi;
    const MgErr err = run([&] { return NewVIDataSpace(&vi); });
    if (err) {
      EXPECT_EQ(err, kErrMemFull);
      EXPECT_EQ(vi.dataSpace, nullptr);
      // When the second allocation fails the type map already exists. It must be released too, or
      // the VI would keep half a set-up.
      EXPECT_EQ(vi.dsTypeDesc, nullptr);
      return;
    }
    // Disposal clears the VI's data space but leaves its type map to the caller. The map goes last
    // because the header still refers to it.
    DisposeDataSpace(vi.dataSpace, false);
    EXPECT_EQ(vi.dataSpace, nullptr);
    DSDisposeHandle(vi.dsTypeDesc);
  });
  EXPECT_GE(faults, 2);  // the type map, then the data space
}

// The header bytes that follow from the VI's settings.
TEST_F(DataSpaceTest, InitDataSpaceSetsTheHeaderBytesTheVISettingsGive) {
  // The first members are what the VI is given, the uInt8 ones at the end are the header bytes
  // expected from it.
  struct Case {
    const char *name;
    uInt32 viFlags, viFlags2, viFlags3, instrState;
    bool panel, window, bindings;
    uInt8 suspendWhenCalled, panelCall, keepUpdating, panelOpen, runEnd;
  };
  // Panel call options add up: 0x8000 gives 1, 0x40 adds 2 and 0x1000000 in viFlags2 adds 4,
  // making 7. Without 0x8000 the other two count for nothing. Run end works alike, with 0x20
  // giving 1 and 0x8000 giving 2. Keep updating is set by any one of its sources, a panel among
  // them.
  const Case cases[] = {
      {"nothing set", 0, 0, 0, 0, false, false, false, 0, 0, 0, 0, 0},
      {"suspend when called", 0x1000, 0, 0, 0, false, false, false, 1, 0, 0, 0, 0},
      {"panel call", 0x8000, 0, 0, 0, false, false, false, 0, 1, 0, 0, 0},
      {"panel call closing", 0x8040, 0, 0, 0, false, false, false, 0, 3, 0, 0, 0},
      {"panel call, all options", 0x8040, 0x1000000, 0, 0, false, false, false, 0, 7, 0, 0, 0},
      {"panel options without panel call", 0x40, 0x1000000, 0, 0, false, false, false, 0, 0, 0, 0, 0},
      {"keep updating by flag", 0x40000, 0, 0, 0, false, false, false, 0, 0, 1, 0, 0},
      {"keep updating by third flags", 0, 0, 0x1, 0, false, false, false, 0, 0, 1, 0, 0},
      {"keep updating for bindings", 0, 0, 0, 0, false, false, true, 0, 0, 1, 0, 0},
      {"panel, no window", 0, 0, 0, 0, true, false, false, 0, 0, 1, 0, 0},
      {"panel with window", 0, 0, 0, 0, true, true, false, 0, 0, 1, 1, 0},
      {"run end 1", 0, 0, 0, 0x20, false, false, false, 0, 0, 0, 0, 1},
      {"run end 2", 0, 0, 0, 0x8000, false, false, false, 0, 0, 0, 0, 2},
      {"run end 3", 0, 0, 0, 0x8020, false, false, false, 0, 0, 0, 0, 3},
  };
  int32 lastSerial = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VI *vi = MakeVI();
    // Without this flag a VI that has no code would be marked with 0x10000, which the end of the
    // loop expects to be clear.
    vi->viFlags = c.viFlags | 0x20000;  // no code of its own
    vi->viFlags2 = c.viFlags2;
    vi->viFlags3 = c.viFlags3;
    vi->instrState = c.instrState;
    vi->priority = 3;
    // A made-up address that is compared and not followed. It is taken back before the VI is torn
    // down.
    vi->path = reinterpret_cast<Path>(0x5000);
    int bindings = 0;
    if (c.bindings) vi->dataSharingBindings = &bindings;
    ObjHeap panel = c.panel ? GivePanel(vi) : nullptr;
    if (c.window) heaptest::SetWord(panel, (*panel)->root + kHdrExtWindow, 0x77);
    UHandle ds = vi->dataSpace;
    // The filler tells a byte that was set to 0 from one that was not written at all.
    std::memset(*ds + ZR_DS_ATTENTION, 0xEE, 28);  // what a previous use left
    ASSERT_EQ(InitDataSpace(ds), kErrNone);

    EXPECT_EQ(Byte(ds, ZR_DS_SUSPEND_WHEN_CALLED), c.suspendWhenCalled);
    EXPECT_EQ(Byte(ds, ZR_DS_PANEL_CALL_OPTIONS), c.panelCall);
    EXPECT_EQ(Byte(ds, ZR_DS_KEEP_UPDATING), c.keepUpdating);
    // Without a window this byte is left alone, so the 0xEE filler is still there.
    EXPECT_EQ(Byte(ds, ZR_DS_PANEL_OPEN), c.window ? 1 : 0xEE);
    EXPECT_EQ(Byte(ds, ZR_DS_RUN_END_OPTIONS), c.runEnd);
    EXPECT_EQ(Field<ObjHeap>(ds, ZR_DS_PANEL_HEAP), panel);
    if (panel) {
      // The link goes both ways: the header names the panel heap and the panel's root names the
      // data space.
      EXPECT_EQ(heaptest::Word(panel, (*panel)->root + kHdrExtDataSpace), uInt32(uintptr_t(ds)));
    }
    // The same for every VI.
    for (int32 cleared : {ZR_DS_OPEN_PANEL, ZR_DS_SUSPEND, ZR_DS_CALLER_FLAGS, ZR_DS_BUSY, ZR_DS_BUFFERS_READY,
                          ZR_DS_OPENED_FOR_CALL})
      EXPECT_EQ(Byte(ds, cleared), 0) << cleared;
    EXPECT_EQ(Byte(ds, ZR_DS_BUFFERS_RELEASED), 1);
    EXPECT_EQ(Byte(ds, ZR_DS_THREADED), ExecMultithreaded() ? 1 : 0);
    EXPECT_EQ(Byte(ds, ZR_DS_START_PRIORITY), 3);
    // Follows from the 0x20000 flag that every case was given above.
    EXPECT_EQ(Byte(ds, ZR_DS_SUBROUTINE), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(*ds) + ZR_DS_TAG, 4), "DATA");
    EXPECT_EQ(Field<UPtr>(ds, ZR_DS_SELF_POINTER), *ds);
    EXPECT_EQ(Field<UHandle>(ds, ZR_DS_SELF_HANDLE), ds);
    EXPECT_EQ(Field<Path>(ds, ZR_DS_PATH), vi->path);
    EXPECT_EQ(Field<int32>(ds, ZR_DS_WORD_80), 0);
    EXPECT_EQ(Field<int32>(ds, ZR_DS_WORD_84), 0);
    EXPECT_NE(Field<uInt32>(ds, ZR_DS_DONE_OCCURRENCE), 0u);
    EXPECT_EQ(Field<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) != nullptr, ExecMultithreaded());
    const int32 serial = Field<int32>(ds, ZR_DS_SERIAL);
    EXPECT_GE(serial, 1);
    // Serials count up by one per initialised data space. The first case has nothing to compare
    // with, as earlier tests may have used some up.
    if (lastSerial) {
      EXPECT_EQ(serial, lastSerial + 1);
    }
    lastSerial = serial;
    EXPECT_EQ(vi->viFlags & 0x10000, 0u);
    vi->path = nullptr;
    // The VI lives until TearDown, but bindings is a local of this loop pass, so the pointer must
    // not outlast it.
    vi->dataSharingBindings = nullptr;
    DisposeDataSpace(vi->dataSpace, false);
  }
}

// A VI counts as having code when its record holds a nonzero address, so a record with address 0
// is marked like no record at all. The 0x20000 flag exempts a VI from the mark.
TEST_F(DataSpaceTest, InitDataSpaceMarksAVIWithoutCodeNotRunnable) {
  struct Case {
    const char *name;
    uInt32 viFlags;
    bool hasCode;
    uInt32 codeAddress;
    bool notRunnable;
  };
  const Case cases[] = {
      {"code", 0, true, 0x08048000, false},
      {"no code", 0, false, 0, true},
      {"code of zero address", 0, true, 0, true},
      {"subroutine VI without code of its own", 0x20000, false, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VI *vi = MakeVI();
    vi->viFlags = c.viFlags;
    if (c.hasCode) GiveCode(vi, c.codeAddress);
    UHandle ds = vi->dataSpace;
    ASSERT_EQ(InitDataSpace(ds), kErrNone);
    EXPECT_EQ((vi->viFlags & 0x10000) != 0, c.notRunnable);
    EXPECT_EQ(Field<uInt32>(ds, ZR_DS_CODE_WORD), c.codeAddress);
    EXPECT_EQ(Field<uInt32>(ds, ZR_DS_ENTRY_CODE), c.codeAddress);
    // The procedure table is set just when there is a code address, while both code words are
    // plainly 0 without one.
    EXPECT_EQ(Field<UPtr>(ds, ZR_DS_PROC_TABLE) != nullptr, c.codeAddress != 0);
    EXPECT_EQ(Byte(ds, ZR_DS_SUBROUTINE), (c.viFlags & 0x20000) ? 1 : 0);
  }
}

TEST_F(DataSpaceTest, ClonesChainAfterTheMainDataSpaceAndShareItsParts) {
  VI *vi = MakeVI();
  // These flags would set all three option bytes. The main data space gets them, and the clones
  // must show 0 in spite of having the same VI.
  vi->viFlags = 0x20000 | 0x1000 | 0x8000;
  vi->viFlags3 = 0x1;
  ObjHeap panel = GivePanel(vi);
  UHandle main = vi->dataSpace;
  ASSERT_EQ(InitDataSpace(main), kErrNone);
  // Written after the main data space is initialised and before the clones are, because a clone
  // picks the shared parts up during its own InitDataSpace.
  int sharedWord = 0x5A;
  std::memcpy(*main + ZR_DS_CLONE_SHARED_WORD, &sharedWord, 4);
  UPtr sharedBlock = DSNewPClr(16);
  std::memcpy(*main + ZR_DS_SHARED_BLOCK, &sharedBlock, 4);

  UHandle first = MakeClone(vi);
  ASSERT_EQ(InitDataSpace(first), kErrNone);
  UHandle second = MakeClone(vi);
  ASSERT_EQ(InitDataSpace(second), kErrNone);
  // A new clone goes in right behind the main data space, so the order is main, second, first.
  EXPECT_EQ(Next(main), second);
  EXPECT_EQ(Next(second), first);
  EXPECT_EQ(Next(first), nullptr);
  for (UHandle clone : {first, second}) {
    EXPECT_EQ(Byte(clone, ZR_DS_KEEP_UPDATING), 0);
    EXPECT_EQ(Byte(clone, ZR_DS_PANEL_CALL_OPTIONS), 0);
    EXPECT_EQ(Byte(clone, ZR_DS_SUSPEND_WHEN_CALLED), 0);
    EXPECT_EQ(Field<UPtr>(clone, ZR_DS_SHARED_BLOCK), sharedBlock);
    EXPECT_EQ(Field<int>(clone, ZR_DS_CLONE_SHARED_WORD), sharedWord);
    EXPECT_EQ(Field<HeapUpdateQueue *>(clone, ZR_DS_UPDATE_QUEUE), Field<HeapUpdateQueue *>(main, ZR_DS_UPDATE_QUEUE));
    // The self pointer is not shared: each clone names its own block.
    EXPECT_EQ(Field<UPtr>(clone, ZR_DS_SELF_POINTER), *clone);
  }
  EXPECT_EQ(Byte(main, ZR_DS_KEEP_UPDATING), 1);
  EXPECT_EQ(Byte(main, ZR_DS_PANEL_CALL_OPTIONS), 1);
  EXPECT_EQ(Byte(main, ZR_DS_SUSPEND_WHEN_CALLED), 1);

  // The panel shows the middle clone; disposing it gives the panel back to
  // the main data space and leaves the main one pointing to the last.
  heaptest::SetWord(panel, (*panel)->root + kHdrExtDataSpace, uInt32(uintptr_t(second)));
  DisposeDataSpace(second, true);
  EXPECT_EQ(Next(main), first);
  EXPECT_EQ(heaptest::Word(panel, (*panel)->root + kHdrExtDataSpace), uInt32(uintptr_t(main)));
  EXPECT_EQ(vi->dataSpace, main);
  // What the clone shared stays with the main data space.
  EXPECT_EQ(Field<UPtr>(main, ZR_DS_SHARED_BLOCK), sharedBlock);
  // Writes to the block after the clone is gone. Had that disposal freed it, this would touch
  // freed memory.
  std::memset(sharedBlock, 0x11, 16);

  // The main data space disposed before its last clone is reported; the
  // clone no longer names what the main data space freed.
  const std::string log = CaptureDebugOutput([&] { DisposeDataSpace(main, false); });
  EXPECT_NE(log.find("Parallel Dataspaces not disposed"), std::string::npos) << log;
  // Disposal goes through in spite of the report, and the remaining clone is no longer reachable
  // from the VI.
  EXPECT_EQ(vi->dataSpace, nullptr);
  EXPECT_EQ(Field<UPtr>(first, ZR_DS_SHARED_BLOCK), nullptr);
  EXPECT_EQ(Field<HeapUpdateQueue *>(first, ZR_DS_UPDATE_QUEUE), nullptr);
  EXPECT_EQ(Field<int>(first, ZR_DS_CLONE_SHARED_WORD), 0);
  // TearDown walks the chain from vi->dataSpace, which is null by now, so the last clone has to be
  // disposed of here.
  DisposeDataSpace(first, false);
}

TEST_F(DataSpaceTest, MisuseIsReported) {
  std::string log = CaptureDebugOutput([] { EXPECT_EQ(InitDataSpace(nullptr), kErrArg); });
  EXPECT_NE(log.find("InitDataSpace: no ds/vi!"), std::string::npos) << log;
  // A cleared header holds neither a VI nor a type map, so it serves for both the refused
  // initialisation and the reported disposal.
  UHandle orphan = DSNewHClr(ZR_DS_HEADER_SIZE);
  log = CaptureDebugOutput([&] { EXPECT_EQ(InitDataSpace(orphan), kErrArg); });
  EXPECT_NE(log.find("InitDataSpace: no ds/vi!"), std::string::npos) << log;
  // The tag is still zero, so the refusal came before the header was filled in.
  EXPECT_EQ(Field<uInt32>(orphan, ZR_DS_TAG), 0u);
  log = CaptureDebugOutput([&] { DisposeDataSpace(orphan, false); });
  EXPECT_NE(log.find("No typemap for dataspace"), std::string::npos) << log;
}
