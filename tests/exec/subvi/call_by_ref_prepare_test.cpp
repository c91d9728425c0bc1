// Preparing a call by reference: the recursion check over the chain of
// callers (1042, the reference's native call finished, nothing filled),
// the in-place pairs of the callee's connectors, unwired outputs pointed
// at the callee's own data, and the end of a native call.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/descriptor_builder.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/call_by_ref.h"
#include "zr/run_time_routine_table.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"
#include "zr/vi_server_ops.h"

namespace {
// Builds callers, callees and nodes as hand-laid data spaces and word arrays, passes them to
// CBRPrepareCall and compares three results: the node's call record, the node's own parameter
// table and the table made for the call. CBRDataSpace supplies the caller links and the connector
// types, NodeTable the node's side. Each data space gets its caller through Top or CalledBy before
// a call is prepared, because the recursion check follows those links. The remaining tests cover
// VIRefFinishNativeCall, whose outcome shows in the use count and in the event queue.
constexpr int32 kHeaderWords = ZR_PTAB_ENTRIES / 4;
// Control-word bits: an unwired terminal has the top bit set, kKeepOwn changes which side of an
// in-place pair supplies the data, and kCalleeData is what the call's table shows once a pointer
// was taken from the callee's own table.
constexpr uInt32 kNotWired = 0x80000000u, kKeepOwn = 0x20000000u, kCalleeData = 0x40000000u;

// A data space of a VI whose connector-pane map opens with the connectors'
// function type, when given.
struct CBRDataSpace {
  TestDataSpace space{1};
  // Both pointers are initialised from space, so space has to stay declared before them.
  UPtr ds = space.bytes;
  // A handle is the address of a pointer, so the data space's address needs a word of its own for
  // Handle to point at.
  UPtr handleWord = space.bytes;
  tdb::Bytes typeMap;
  uInt8 *typeMapPtr = nullptr;

  explicit CBRDataSpace(VI *vi, const tdb::Bytes &connectors = {}) {
    DSField<VI *>(ds, ZR_DS_VI) = vi;
    if (!connectors.empty()) {
      typeMap = BuildMap(connectors);
      typeMapPtr = typeMap.data();
      // The VI now points into this object, so the data space must outlive any use of the VI's
      // connector pane. With two data spaces of one VI, such as clone1 and clone2, the one
      // constructed last supplies the map.
      vi->connPane = &typeMapPtr;
    }
  }
  // A copy would leave ds and the VI's connector pane pointing into the original object.
  CBRDataSpace(const CBRDataSpace &) = delete;
  // The cluster {connectors} written by hand: size, code 0x50, flags 0,
  // element count 1, then the function type.
  static tdb::Bytes BuildMap(const tdb::Bytes &connectors) {
    // The six bytes are the size, code and flags, and element count. A 12-byte function type gives
    // size 18, so the map opens with 0x12, 0x00, 0x50, 0x00, 0x01, 0x00.
    const size_t size = 6 + connectors.size();
    tdb::Bytes map = {uInt8(size), uInt8(size >> 8), 0x50, 0, 1, 0};
    map.insert(map.end(), connectors.begin(), connectors.end());
    return map;
  }
  UHandle Handle() { return &handleWord; }
  // ds is called by caller (an element of caller's data space).
  void CalledBy(CBRDataSpace &caller) { DSEntryRecord(ds)->caller = caller.space.Root(); }
  // The top of a chain: the data space's own root element is its caller.
  void Top() { DSEntryRecord(ds)->caller = space.Root(); }
};

// A node's parameter table and its call record, with n entries.
struct NodeTable {
  // The marker 0xAAAAAAAA shows whether a refused call left viRef alone; a zero start could not be
  // told from a cleared field.
  CallByRefRecord record{0xAAAAAAAA, 0, -1};
  std::vector<uInt32> words;
  explicit NodeTable(int32 n) : words(size_t(kHeaderWords + 2 * n), 0) {
    words[ZR_PTAB_TAG / 4] = kTagPTAB;
    words[ZR_PTAB_FLAGS / 4] = 0x00800001;  // resumed, and a flag kept
    // The table carries the record's address, so a copied NodeTable would still report into the
    // record of the original.
    words[ZR_PTAB_WORD6 / 4] = uInt32(uintptr_t(&record));
  }
  // An entry is two words, the data pointer and then the control word; entry 8 starts 16 words
  // after the header.
  uInt32 *Entry(int32 i) { return words.data() + kHeaderWords + 2 * i; }
};

class CallByRefTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
  }
  void SetUp() override { ASSERT_EQ(InitVIRefs(), kErrNone); }
  void TearDown() override {
    FinishVIRefs();
    WEventRec event;
    // Drains the queue so that an event posted by one test is not taken for the result of the
    // next.
    while (WGetNextEvent(&event)) {
    }
  }
};

// The references here are local variables, so the operation only takes them out of the table and
// frees nothing.
MgErr ForgetRef(ZRVIRef *ref) {
  ZRVIRefUnregister(ref);
  return kErrNone;
}
constexpr ZRVIRefOps kForgetOps = {ForgetRef};

// One output terminal, I32.
tdb::Bytes OneOutput() { return tdb::Function(0, {0}, {tdb::Scalar(0x03)}).Native(); }

// A callee already running in the caller's chain is refused, except that a reentrant VI may
// directly call another clone of itself. With clone1 calling b, b's call to clone2 is refused,
// since the reentrant VI then sits further up the chain.
TEST_F(CallByRefTest, ACallThatWouldReenterARunningVIGets1042AndIsNotPrepared) {
  VI a, b, reentrant;
  reentrant.viFlags = kVIReentrant;
  CBRDataSpace aDS(&a, OneOutput()), bDS(&b, OneOutput());
  CBRDataSpace clone1(&reentrant, OneOutput()), clone2(&reentrant, OneOutput());
  enum Chain { kATop, kBCalledByA, kBTop, kClone1Top, kClone1CallsB };
  const struct {
    const char *what;
    Chain chain;
    CBRDataSpace *caller;
    CBRDataSpace *callee;
    bool refused;
  } cases[] = {
      {"a VI that is not reentrant calls itself", kATop, &aDS, &aDS, true},
      {"a subVI calls its running caller", kBCalledByA, &bDS, &aDS, true},
      {"a top-level VI calls an idle VI", kBTop, &bDS, &aDS, false},
      {"a subVI calls a VI not in its chain", kBCalledByA, &bDS, &clone2, false},
      {"a reentrant VI calls another clone of itself", kClone1Top, &clone1, &clone2, false},
      {"a reentrant VI further up the chain", kClone1CallsB, &bDS, &clone2, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Every link is reset first, because CalledBy from an earlier case would otherwise lengthen
    // this case's chain.
    aDS.Top();
    bDS.Top();
    clone1.Top();
    clone2.Top();
    if (c.chain == kBCalledByA) bDS.CalledBy(aDS);
    if (c.chain == kClone1CallsB) bDS.CalledBy(clone1);
    // The use count of 1 stands for the native call in progress. Refusal must bring it to 0, while
    // a prepared call keeps it at 1 until the call ends.
    ZRVIRef ref{&kForgetOps, 0, 0, 1, nullptr};
    ASSERT_EQ(ZRVIRefRegister(&ref), kErrNone);
    NodeTable node(1);
    node.Entry(0)[0] = 0x1000;
    std::vector<uInt32> call(size_t(kHeaderWords + 2), 0x5A5A5A5A);
    CBRPrepareCall(ref.id, c.callee->Handle(), c.caller->ds, call.data(), node.words.data());
    if (c.refused) {
      EXPECT_EQ(node.record.error, kErrRecursiveCallByRef);
      EXPECT_EQ(node.record.viRef, 0xAAAAAAAAu) << "the call record names no reference";
      EXPECT_EQ(call[ZR_PTAB_TAG / 4], 0x5A5A5A5Au) << "the call's table is not filled: the callee does not run";
      EXPECT_EQ(ref.useCount, 0) << "the native call through the reference is finished";
    } else {
      EXPECT_EQ(node.record.error, kErrNone);
      EXPECT_EQ(node.record.viRef, ref.id);
      EXPECT_EQ(call[ZR_PTAB_TAG / 4], kTagPTAB);
      EXPECT_EQ(call[kHeaderWords], 0x1000u);
      EXPECT_EQ(ref.useCount, 1);
    }
    // The reference goes out of scope here, so the table must not keep its address.
    ZRVIRefUnregister(&ref);
  }
}

// The pairs and the unwired outputs, one terminal set: each terminal's
// flag word and the node's control words, and where the call's data
// pointer of each terminal ends up.
TEST_F(CallByRefTest, InPlacePairsAndUnwiredOutputsAreResolved) {
  // A terminal's flag word holds the partner's index in its low bits: kIn, kPair and 3 together
  // give 0x503, an input paired with terminal 3.
  constexpr uInt16 kIn = 0x100, kKept = 0x200, kPair = 0x400;
  // Terminals 0 and 1 share input 0's pointer, 0x1000. With kKeepOwn the direction turns, so 2 and
  // 3 both use 0x1030. Where the partner is a wired output or another input, both sides keep their
  // own pointers.
  const struct {
    const char *what;
    uInt16 flags;
    uInt32 control;
    int32 dataFrom;       // the node's data pointer of that terminal; -1: the callee's own data
    uInt32 callControl;
  } terminals[] = {
      {"0: input paired with unwired output 1", kIn | kPair | 1, 0, 0, 0},
      {"1: takes the data of its input 0", 0, kNotWired, 0, kNotWired},
      {"2: input paired with 3, keeping its own", kIn | kPair | 3, kKeepOwn, 3, kKeepOwn},
      {"3: unwired output partner of 2", 0, kNotWired, 3, kNotWired},
      {"4: input paired with wired output 5", kIn | kPair | 5, 0, 5, 0},
      {"5: wired output partner of 4", 0, 0, 5, 0},
      {"6: input paired with input 7", kIn | kPair | 7, 0, 7, 0},
      {"7: input", kIn, kNotWired, 7, kNotWired},
      {"8: unwired output, the callee's own data", 0, kNotWired, -1, kCalleeData},
      {"9: unwired output that is kept", kKept, kNotWired, 9, kNotWired},
      {"10: wired output", 0, 0x24, 10, 0x24},
      {"11: unwired input", kIn, kNotWired, 11, kNotWired},
  };
  constexpr int32 n = sizeof terminals / sizeof terminals[0];
  std::vector<uInt16> flags;
  std::vector<tdb::Desc> types;
  for (const auto &t : terminals) {
    flags.push_back(t.flags);
    types.push_back(tdb::Scalar(0x03));
  }
  VI caller, callee;
  CBRDataSpace callerDS(&caller), calleeDS(&callee, tdb::Function(0, flags, types).Native());
  callerDS.Top();
  calleeDS.Top();
  // The callee's own table: terminal 8's data at 0x7000 + 0x10.
  std::vector<uInt32> own(size_t(kHeaderWords + 2 * n), 0);
  own[kHeaderWords + 2 * 8] = 0x7000;
  // Only the offset may be added to the base: 0x7000 plus 0x10 gives the expected 0x7010, and any
  // surviving high bit would spoil the address.
  own[kHeaderWords + 2 * 8 + 1] = 0x50000010;  // direction bits above the offset
  DSField<uInt32 *>(calleeDS.ds, ZR_DS_PARAM_TABLE) = own.data();

  NodeTable node(n);
  for (int32 i = 0; i < n; ++i) {
    // Each terminal gets a different pointer, so one taken from the wrong terminal shows up.
    node.Entry(i)[0] = 0x1000 + 0x10 * uInt32(i);
    node.Entry(i)[1] = terminals[i].control;
  }
  std::vector<uInt32> call(size_t(kHeaderWords + 2 * n), 0);
  // No reference is registered under 7; a call that is not refused is expected to succeed without
  // one.
  CBRPrepareCall(7, calleeDS.Handle(), callerDS.ds, call.data(), node.words.data());
  ASSERT_EQ(node.record.error, kErrNone);
  // Together with the next check this pins the order: the header is copied while it still reads
  // 0x00800001, and the node's bit is cleared afterwards.
  EXPECT_EQ(node.words[ZR_PTAB_FLAGS / 4], 0x00000001u) << "the node's resumed bit is cleared";
  EXPECT_EQ(call[ZR_PTAB_FLAGS / 4], 0x00800001u) << "the call's header is the node's as it was";
  for (int32 i = 0; i < n; ++i) {
    SCOPED_TRACE(terminals[i].what);
    const uInt32 data = terminals[i].dataFrom < 0 ? 0x7010u : 0x1000 + 0x10 * uInt32(terminals[i].dataFrom);
    EXPECT_EQ(call[kHeaderWords + 2 * i], data);
    EXPECT_EQ(call[kHeaderWords + 2 * i + 1], terminals[i].callControl);
    EXPECT_EQ(node.Entry(i)[0], 0x1000 + 0x10 * uInt32(i)) << "the node's table is left as it was";
  }
}

// A wrong tag yields a message but no error, and the data pointer 0x1230 still reaches the call's
// table.
TEST_F(CallByRefTest, ATableWithoutItsTagIsReportedAndStillPrepared) {
  VI caller, callee;
  CBRDataSpace callerDS(&caller), calleeDS(&callee, OneOutput());
  callerDS.Top();
  calleeDS.Top();
  NodeTable node(1);
  node.words[ZR_PTAB_TAG / 4] = 0;
  node.Entry(0)[0] = 0x1230;
  std::vector<uInt32> call(size_t(kHeaderWords + 2), 0);
  const std::string out = CaptureDebugOutput(
      [&] { CBRPrepareCall(9, calleeDS.Handle(), callerDS.ds, call.data(), node.words.data()); });
  EXPECT_NE(out.find("CBRPrepareCall: unrecognizable VIParamTable"), std::string::npos) << out;
  EXPECT_EQ(node.record.error, kErrNone);
  EXPECT_EQ(call[kHeaderWords], 0x1230u);
}

// The count drops first, and destruction is posted only if it reaches 0 and the reference is
// closing. Closing with count 2 leaves 1 and posts nothing.
TEST_F(CallByRefTest, FinishingANativeCallDestroysAClosingReferenceOnTheMainThread) {
  const struct {
    const char *what;
    uInt32 flags;
    int32 useCount;
    int32 left;
    bool posted;
  } cases[] = {
      {"another call goes on", kVIRefClosing, 2, 1, false},
      {"the last call of a reference left open", 0, 1, 0, false},
      {"the last call of a closing reference", kVIRefClosing, 1, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ZRVIRef ref{&kForgetOps, c.flags, 0, c.useCount, nullptr};
    ASSERT_EQ(ZRVIRefRegister(&ref), kErrNone);
    EXPECT_EQ(VIRefFinishNativeCall(ref.id), kErrNone);
    EXPECT_EQ(ref.useCount, c.left);
    WEventRec event;
    const bool posted = WGetNextEvent(&event);
    EXPECT_EQ(posted, c.posted);
    if (posted) {
      EXPECT_EQ(event.GetI32(kVIEventCode), kRunCodeDestroyVIRef);
      // The event's pointer field carries the reference's id, not an address, so it must not be
      // dereferenced.
      EXPECT_EQ(uInt32(uintptr_t(event.GetPtr(kVIEventObject))), ref.id);
    }
    ZRVIRefUnregister(&ref);
  }
  MgErr err = kErrNone;
  // An id that was never registered gives an error as well as a message.
  const std::string out = CaptureDebugOutput([&] { err = VIRefFinishNativeCall(0x7777); });
  EXPECT_EQ(err, kErrGeneric);
  EXPECT_NE(out.find("VIRefFinishNativeCall: bad viRef"), std::string::npos) << out;
}

TEST_F(CallByRefTest, RoutinesSitInTheirSlots) {
  void **table = RunTimeRoutineTable();
  // Compiled code reaches these routines by slot number, so moving an entry would send existing
  // calls elsewhere.
  EXPECT_EQ(table[625], reinterpret_cast<void *>(CBRPrepareCall));
  EXPECT_EQ(table[626], reinterpret_cast<void *>(VIRefFinishNativeCall));
}
}  // namespace
