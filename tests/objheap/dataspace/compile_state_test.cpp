// The global compile state: nesting, what carries over, unbalanced
// releases, and finishing a layout on a VI's data space.
#include <gtest/gtest.h>

#include <string>

#include "manager/memory/memory_fault.h"
#include "tests/objheap/dataspace/data_space_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/vi_data_space.h"

using dstest::Field;

// Drives the one global compile state through acquire, release and finish, reading it back with
// GCompile() after each step. That state outlives a test, so TearDown unwinds it and zeroes the
// kept words for the next one. The first tests nest states by hand, unbalance them or make an
// acquire fail. The later ones open a state on a VI with SetCompileDataSpace, change its sizes and
// let FinishDSGlobals apply them and close it. Refused calls are checked for leaving the depth
// where it was.
class CompileStateTest : public DataSpaceTest {
 protected:
  void TearDown() override {
    // Open states are unwound before the base TearDown disposes of the VIs, since a state may
    // still hold one of their data space handles.
    GCompileSetTracing(false);
    while (GCompile()->depth > 0) ReleaseGCompile();
    // Releasing to depth 0 keeps these three words, as the first test shows, so they are zeroed by
    // hand.
    GCompile()->mode = 0;
    GCompile()->options = 0;
    GCompile()->alignment = 0;
    DataSpaceTest::TearDown();
  }
};

// The first acquire reuses the depth 0 state in place, so GCompile() gives the same pointer and
// outer stays null. From the second on, a new state points back to the one before it.
TEST_F(CompileStateTest, NestedAcquiresCarryTheKeptWordsAndReleaseBackToDepthZero) {
  GCompileState *outermost = GCompile();
  EXPECT_EQ(outermost->platform, FourCharTag("i386"));
  outermost->mode = 4;
  outermost->options = 0x1234;
  outermost->alignment = 8;
  for (int32 depth : {1, 2, 3}) {
    SCOPED_TRACE(depth);
    for (int32 d = 1; d <= depth; ++d) {
      GCompileState *outer = GCompile();
      // These two values must not carry over. The handle is a made-up address that is compared and
      // not followed.
      outer->dataSpace = reinterpret_cast<UHandle>(0x100);  // cleared by the next state
      outer->error = 8;
      ASSERT_EQ(AcquireGCompile(), kErrNone);
      GCompileState *state = GCompile();
      EXPECT_EQ(state->depth, d);
      EXPECT_EQ(state->outer, d == 1 ? nullptr : outer);
      EXPECT_EQ(state == outermost, d == 1);
      EXPECT_EQ(state->dataSpace, nullptr);
      EXPECT_EQ(state->error, 0);
      EXPECT_EQ(state->mode, 4);
      EXPECT_EQ(state->options, 0x1234);
      EXPECT_EQ(state->alignment, 8);
      EXPECT_EQ(state->platform, FourCharTag("i386"));
    }
    // Releases run innermost first, and each must be silent. From depth 3 the loop expects 2, 1
    // and 0, ending on the outermost state with its kept words intact.
    for (int32 d = depth; d >= 1; --d) {
      const std::string log = CaptureDebugOutput([] { ReleaseGCompile(); });
      EXPECT_EQ(log.find("nesting"), std::string::npos) << log;
      EXPECT_EQ(GCompile()->depth, d - 1);
    }
    EXPECT_EQ(GCompile(), outermost);
    EXPECT_EQ(outermost->mode, 4);
    EXPECT_EQ(outermost->options, 0x1234);
    EXPECT_EQ(outermost->alignment, 8);
  }
}

// A state is consistent when its depth is one more than its outer state's, or 1 when it has none.
// Each row breaks that in another way, and the release must both report it and recover.
TEST_F(CompileStateTest, UnbalancedReleasesAreReportedAndResetTheState) {
  struct Case {
    const char *name;
    int32 acquires;
    int32 tamperedDepth;  // written into the innermost state before the release; 0 none
    const char *message;
  };
  const Case cases[] = {
      {"release without acquire", 0, 0, "ReleaseGCompile bad nesting ERROR!!"},
      {"outermost at depth 3", 1, 3, "ReleaseGCompile bad nesting ERROR!!"},
      {"nested a depth too far", 2, 5, "bad nesting"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int32 i = 0; i < c.acquires; ++i) ASSERT_EQ(AcquireGCompile(), kErrNone);
    // In the last row the inner state claims depth 5 while its outer state is at 1. The release
    // still goes back to that outer state.
    if (c.tamperedDepth) GCompile()->depth = c.tamperedDepth;
    const std::string log = CaptureDebugOutput([] { ReleaseGCompile(); });
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(GCompile()->outer, nullptr);
    // With two acquires one state is left open at depth 1. With none or one, the outermost state
    // is back at 0.
    EXPECT_EQ(GCompile()->depth, c.acquires > 1 ? 1 : 0);
    while (GCompile()->depth > 0) ReleaseGCompile();
  }
}

TEST_F(CompileStateTest, TracingLogsEachNestedStep) {
  GCompileSetTracing(true);
  ASSERT_EQ(AcquireGCompile(), kErrNone);
  // This acquire is the nested one, going from depth 1 to 2, hence the " 1 to " in the log. An
  // ASSERT in a lambda leaves the lambda alone, not the test.
  std::string log = CaptureDebugOutput([] { ASSERT_EQ(AcquireGCompile(), kErrNone); });
  EXPECT_NE(log.find("AcquireGCompile from 0x"), std::string::npos) << log;
  EXPECT_NE(log.find(" 1 to "), std::string::npos) << log;
  log = CaptureDebugOutput([] { ReleaseGCompile(); });
  EXPECT_NE(log.find("ReleaseGCompile from 0x"), std::string::npos) << log;
  // The release above went back to depth 1, so the next acquire has to allocate a nested state.
  // The armed fault makes that fail, and the depth must stay 1.
  MemFaultArm(1);
  log = CaptureDebugOutput([] { EXPECT_EQ(AcquireGCompile(), kErrMemFull); });
  MemFaultDisarm();
  EXPECT_NE(log.find("AcquireGCompile ERROR!!"), std::string::npos) << log;
  EXPECT_EQ(GCompile()->depth, 1);
}

// The type map's first word holds its size and the word at offset 4 its element count. A size
// above 65535 does not fit 16 bits, so 70000 is stored as 0xFFFF while the handle itself gets all
// 70000 bytes.
TEST_F(CompileStateTest, FinishingGivesTheDataSpaceAndTypeMapTheStatesSizes) {
  struct Case {
    const char *name;
    int32 dsGrowth;
    int32 typeMapSize;
    uInt16 sizeWord;
  };
  const Case cases[] = {
      {"small", 64, 40, 40},
      {"type map past 16 bits", 1 << 20, 70000, 0xFFFF},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    VI *vi = MakeVI();
    ASSERT_EQ(InitDataSpace(vi->dataSpace), kErrNone);
    UHandle ds = vi->dataSpace;
    DSRootElement(*ds)->dataSpace = *ds;  // a pointer of the header into its own block
    ASSERT_EQ(SetCompileDataSpace(vi), kErrNone);
    GCompileState *state = GCompile();
    EXPECT_EQ(state->depth, 1);
    EXPECT_EQ(state->dataSpace, ds);
    EXPECT_EQ(state->typeMap, vi->dsTypeDesc);
    // The starting sizes are those of a bare data space: the header, a type map of 16 bytes and
    // one element.
    EXPECT_EQ(state->dsSize, ZR_DS_HEADER_SIZE);
    EXPECT_EQ(state->typeMapSize, 16);
    EXPECT_EQ(state->elementCount, 1);
    state->dsSize += c.dsGrowth;
    state->typeMapSize = c.typeMapSize;
    state->elementCount = 3;
    ASSERT_EQ(FinishDSGlobals(), kErrNone);
    EXPECT_EQ(GCompile()->depth, 0);
    // The handle ds stays valid if its block moves, so sizes and fields are read through it again.
    EXPECT_EQ(DSGetHandleSize(ds), ZR_DS_HEADER_SIZE + c.dsGrowth);
    EXPECT_EQ(DSGetHandleSize(vi->dsTypeDesc), c.typeMapSize);
    EXPECT_EQ(TDGetU16(*vi->dsTypeDesc, 0), c.sizeWord);
    EXPECT_EQ(TDGetU16(*vi->dsTypeDesc, 4), 3);
    // Moved or not, the header's pointers name its block.
    EXPECT_EQ(Field<UPtr>(ds, ZR_DS_SELF_POINTER), *ds);
    EXPECT_EQ(DSRootElement(*ds)->dataSpace, *ds);
    EXPECT_EQ(Field<UHandle>(ds, ZR_DS_SELF_HANDLE), ds);
  }
}

TEST_F(CompileStateTest, FinishingWithoutAnOpenStateIsReported) {
  const std::string log = CaptureDebugOutput([] { EXPECT_EQ(FinishDSGlobals(), kErrArg); });
  EXPECT_NE(log.find("DS Globals are not in use"), std::string::npos) << log;
  // A VI without a data space is refused before a state is left open.
  VI bare;
  EXPECT_EQ(SetCompileDataSpace(&bare), kErrArg);
  EXPECT_EQ(GCompile()->depth, 0);
}

TEST_F(CompileStateTest, RelayoutIsRefusedWhileTheVIRunsAndWithoutAnOwner) {
  VI *vi = MakeVI();
  ASSERT_EQ(InitDataSpace(vi->dataSpace), kErrNone);
  ObjHeap panel = GivePanel(vi);
  const int32 object = NewObject(panel, 60, 89);
  ASSERT_NE(object, 0);
  // Taken before the first relayout, so the comparisons below also show that a relayout without
  // growth left the block in place.
  UPtr block = *vi->dataSpace;
  EXPECT_EQ(RelayoutDataSpace(panel, object), kErrNone);
  EXPECT_EQ(GCompile()->depth, 0);
  EXPECT_EQ(DSGetHandleSize(vi->dataSpace), ZR_DS_HEADER_SIZE);

  // Each of these execState values blocks the relayout, while 1 permits it again further down.
  for (int32 running : {2, 6, 14}) {
    vi->execState = running;
    EXPECT_EQ(RelayoutDataSpace(panel, object), kErrArg) << running;
    EXPECT_EQ(GCompile()->depth, 0);
    EXPECT_EQ(*vi->dataSpace, block);
  }
  vi->execState = 1;
  EXPECT_EQ(RelayoutDataSpace(panel, object), kErrNone);

  // Made without GivePanel, so no VI is written into its root and the relayout has no data space
  // to work on.
  ObjHeap ownerless = MakeHeap(200, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  const int32 other = NewObject(ownerless, 60, 89);
  EXPECT_EQ(RelayoutDataSpace(ownerless, other), kErrArg);
}
