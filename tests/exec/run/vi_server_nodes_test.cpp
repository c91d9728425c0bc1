// The VI-server nodes run through routine 438 on the main thread (the test
// plays it, running the posted calls): a property node naming its own VI
// opens the VI's reference once and keeps it, casts to application or VI
// references are refused before the VI server is asked, the nodes that
// answer at once, and an operation that completes later, whose completion
// writes nothing once the calling data space went away.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "tests/objheap/vi_record_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/strings.h"
#include "zr/ui_proc_post.h"
#include "zr/vi_refs.h"
#include "zr/vi_server_nodes.h"

namespace {

std::string Text(LStrHandle h) {
  return h && *h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), size_t(LStrLen(*h))) : std::string();
}

// Counts the firings of an occurrence (the handler runs inside Occur).
struct FireCounter {
  Occurrence occurrence = AllocOccur();
  int fired = 0;
  OccurHdlr handler = AllocOccurHdlrAnyThread(occurrence, Count, this);
  static void Count(void *self) { ++static_cast<FireCounter *>(self)->fired; }
  ~FireCounter() {
    (void)DeallocOccurHdlr(handler);
    (void)DeallocOccur(occurrence);
  }
  void Into(UIProcNode *node) {
    node->occurrence = occurrence;
    node->handler = handler;
  }
};

// A data space of a VI laid out by hand: the header words the requests
// read (the VI, the self handle, the generation word) and room for a node
// record after the header.
struct CallerSpace {
  std::unique_ptr<uInt8[]> block{new uInt8[ZR_DS_HEADER_SIZE + 256]()};
  UPtr ds = block.get();
  UPtr handleWord = ds;
  VI *vi;
  explicit CallerSpace(VI *owner) : vi(owner) {
    std::memcpy(ds + ZR_DS_TAG, "DATA", 4);
    DSField<VI *>(ds, ZR_DS_VI) = vi;
    DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = &handleWord;
    DSField<int32>(ds, ZR_DS_SERIAL) = 41;
    vi->dataSpace = &handleWord;
  }
  ~CallerSpace() { Dispose(); }
  template <typename Node>
  Node *NodeRecord() {
    static_assert(sizeof(Node) <= 256);
    return new (ds + ZR_DS_HEADER_SIZE) Node{};
  }
  // The data space goes away with its VI's reference to it.
  void Dispose() {
    if (vi && vi->dataSpace == &handleWord) vi->dataSpace = nullptr;
    block.reset();
  }
};

class VIServerNodeTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    ASSERT_EQ(InitVIRefs(), kErrNone);
    ASSERT_EQ(InitUIProcRequests(), kErrNone);
    InstallVIServerNodeProcs();
    pooled_ = UIProcRequestsPooled();
  }
  void TearDown() override {
    EXPECT_EQ(UIProcRequestsPooled(), pooled_) << "every request record went back to the pool";
    FinishUIProcRequests();
    FinishVIRefs();
    VIRecordTest::TearDown();
  }
  // Posts the node's request (forced, as from an execution thread) and
  // runs the main loop's queued calls: the answer of routine 438.
  static int32 PostAndRun(UPtr ds, UIProcNode *node, int32 type) {
    const int32 answer = RTPostUIProc(ds, node, type, int32(kUIProcForcePost));
    RunPosted();
    return answer;
  }
  static void RunPosted() {
    WEventRec event;
    while (WGetNextEvent(&event)) (void)WSendEvent(&event);
  }

 private:
  int32 pooled_ = 0;
};

TEST_F(VIServerNodeTest, APropertyNodeNamingItsOwnVIOpensTheVIsReferenceOnceAndKeepsIt) {
  VI *vi = Make(kVIKindSubVI, "Caller.vi");
  ASSERT_NE(vi, nullptr);
  const int32 holds = vi->purgeability;
  uInt32 firstRef = 0;
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    FireCounter fires;
    LStrHandle name = nullptr;
    VIServerItem item{kVIPropName, 0, &name, -1};
    PropertyNode node{};
    fires.Into(&node.common);
    node.refKind = kRefKindVI;
    node.ref = run == 1 ? firstRef : kRefThis;  // the second run reuses the node's input
    node.vi = vi;
    node.items = &item;
    node.count = 1;
    node.error = -1;
    EXPECT_EQ(PostAndRun(nullptr, &node.common, kUIProcPropertyNode), 1);
    EXPECT_EQ(node.error, kErrNone);
    EXPECT_EQ(item.error, kErrNone);
    EXPECT_EQ(Text(name), "Caller.vi");
    EXPECT_EQ(fires.fired, 1);
    ASSERT_NE(node.ref, kRefThis) << "the VI's reference replaces -1 in the node's input";
    if (run == 0) firstRef = node.ref;
    EXPECT_EQ(node.ref, firstRef);
    EXPECT_EQ(vi->thisVIRef, firstRef);
    ASSERT_NE(ResolveVIRef(firstRef), nullptr);
    EXPECT_EQ(ResolveVIRef(firstRef)->vi, vi);
    EXPECT_EQ(vi->purgeability, holds + 1) << "one reference holds the VI";
    if (name) DSDisposeHandle(reinterpret_cast<UHandle>(name));
  }
  // Closing the VI's own reference through a close node leaves it open.
  FireCounter fires;
  CloseRefNode close{};
  fires.Into(&close.common);
  close.refKind = kRefKindVI;
  close.ref = firstRef;
  EXPECT_EQ(PostAndRun(nullptr, &close.common, kUIProcCloseRef), 1);
  EXPECT_EQ(close.error, kErrNone);
  EXPECT_NE(ResolveVIRef(firstRef), nullptr);
}

TEST_F(VIServerNodeTest, VIPropertiesAnswerTheirErrors) {
  VI *vi = Make(kVIKindSubVI, "Plain.vi");
  ASSERT_NE(vi, nullptr);
  uInt8 buffer[kVIPropBufferSize] = {};
  uInt32 id = 0;
  ASSERT_EQ(AppOpenVIRefByName(ThisAppRefId(), VIName(vi), 0, 0, 0, &id, nullptr, 0), kErrNone);
  EXPECT_EQ(VIRefGetAttrChecked(id, kVIPropConnectorInternal, buffer), kErrArg) << "a VI without a data space";
  EXPECT_EQ(VIRefGetAttrChecked(id, 9999, buffer), kErrNotSupported);
  EXPECT_EQ(VIRefGetAttrChecked(0x7777, kVIPropName, buffer), kErrBadVIRef);
  EXPECT_EQ(CloseVIRef(id), kErrNone);
}

// Golden refnum descriptors, native order: size 12, code 0x70, flags 0,
// kind 8 (a VI-server reference), the object type, then the void type
// {size 4, code 0, flags 0}.
const uInt8 kAppRefType[] = {12, 0, 0x70, 0, 8, 0, 1, 0, 4, 0, 0, 0};
const uInt8 kVIRefType[] = {12, 0, 0x70, 0, 8, 0, 2, 0, 4, 0, 0, 0};
const uInt8 kControlRefType[] = {12, 0, 0x70, 0, 8, 0, 9, 0, 4, 0, 0, 0};

TEST_F(VIServerNodeTest, CastsToApplicationOrVIReferencesAre42WithoutTheVIServer) {
  const struct {
    const char *what;
    const uInt8 *target;
    MgErr error;
    bool reported;
  } cases[] = {
      {"to an application reference", kAppRefType, kErrGeneric, true},
      {"to a VI reference", kVIRefType, kErrGeneric, true},
      {"to a control reference: the VI server resolves the reference", kControlRefType, kErrObjRefInvalid, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FireCounter fires;
    TypeCastRefNode node{};
    fires.Into(&node.common);
    node.ref = 0x4444;  // names no object: the VI server would answer 1055
    node.target = c.target;
    node.out = 0xDEAD;
    int32 answer = 0;
    const std::string out = CaptureDebugOutput([&] { answer = PostAndRun(nullptr, &node.common, kUIProcTypeCastRef); });
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(node.error, c.error);
    EXPECT_EQ(node.out, 0u);
    EXPECT_EQ(out.find("VI Ref & App Ref typecasting not done yet") != std::string::npos, c.reported) << out;
  }
}

TEST_F(VIServerNodeTest, NodesThatAnswerAtOnce) {
  LStrHandle empty = nullptr, machine = nullptr;
  ASSERT_EQ(LStrFromPtr(&machine, 9, "localhost"), kErrNone);
  NewVINode newVI{};
  newVI.viRef = 0xDEAD;
  OpenAppRefNode local{}, remote{};
  local.machine = empty;
  remote.machine = machine;
  CloseRefNode closeApp{}, closeObj{}, closeVI{};
  closeApp.refKind = kRefKindApp;
  closeApp.ref = kRefThis;
  closeObj.refKind = 3;
  closeObj.ref = 0x4444;
  closeVI.refKind = kRefKindVI;
  closeVI.ref = 0x4444;
  const struct {
    const char *what;
    UIProcNode *node;
    int32 type;
    const MgErr *error;
    MgErr expected;
    const uInt32 *ref;
    uInt32 expectedRef;
  } cases[] = {
      {"a new VI from a template", &newVI.common, kUIProcNewVIFromTemplate, &newVI.error, kErrNotSupported,
       &newVI.viRef, 0},
      {"the local application", &local.common, kUIProcOpenAppRef, &local.error, kErrNone, &local.appRef,
       kRefThis},
      {"an application on another machine", &remote.common, kUIProcOpenAppRef, &remote.error, kErrNotSupported,
       &remote.appRef, 0},
      {"closing the local application", &closeApp.common, kUIProcCloseRef, &closeApp.error, kErrNone, nullptr, 0},
      {"closing an unknown object reference", &closeObj.common, kUIProcCloseRef, &closeObj.error,
       kErrObjRefInvalid, nullptr, 0},
      {"closing an unknown VI reference", &closeVI.common, kUIProcCloseRef, &closeVI.error, kErrBadVIRef, nullptr,
       0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    FireCounter fires;
    fires.Into(c.node);
    EXPECT_EQ(PostAndRun(nullptr, c.node, c.type), 1);
    EXPECT_EQ(*c.error, c.expected);
    if (c.ref) {
      EXPECT_EQ(*c.ref, c.expectedRef);
    }
    EXPECT_EQ(c.node->pending, nullptr);
    EXPECT_EQ(fires.fired, 1) << "done: the runner fires the node's occurrence";
  }
  DSDisposeHandle(reinterpret_cast<UHandle>(machine));
}

// An application whose opens complete later: the open keeps the pending
// record of the running operation and answers 55.
VIServerPending *gKept;
MgErr LaterOpenByName(uInt32, ConstPStr, uInt32, int32, int32, ZRVIRef **, PStr, int32) {
  gKept = VIServerPendingCurrent();
  return gKept ? kErrOpPending : kErrGeneric;
}
MgErr LaterOpenByPath(uInt32, Path, uInt32, int32, int32, ZRVIRef **, PStr, int32) { return kErrGeneric; }
MgErr LaterClose(ZRAppRef *) { return kErrNone; }
constexpr ZRAppRefOps kLaterAppOps = {LaterOpenByName, LaterOpenByPath, LaterClose};

TEST_F(VIServerNodeTest, APendingOpenCompletesOnlyWhileItsCallerStillExists) {
  ZRAppRef app{&kLaterAppOps, nullptr, 0, {}};
  ASSERT_EQ(ZRAppRefRegister(&app), kErrNone);
  LStrHandle name = nullptr;
  ASSERT_EQ(LStrFromPtr(&name, 8, "Other.vi"), kErrNone);
  enum Fate { kStays, kGenerationChanged, kDisposed };
  const struct {
    const char *what;
    Fate fate;
  } cases[] = {
      {"the caller still runs", kStays},
      {"the caller was reset (its generation changed)", kGenerationChanged},
      {"the caller was aborted and its data space freed", kDisposed},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    VI *vi = Make(kVIKindSubVI, "Waiting.vi");
    ASSERT_NE(vi, nullptr);
    auto space = std::make_unique<CallerSpace>(vi);
    FireCounter fires;
    OpenVIRefNode *node = space->NodeRecord<OpenVIRefNode>();
    fires.Into(&node->common);
    node->byName = 1;
    node->name = name;
    node->appRef = app.id;
    node->vi = vi;
    node->error = -1;
    gKept = nullptr;
    EXPECT_EQ(PostAndRun(space->ds, &node->common, kUIProcOpenVIRef), 1);
    ASSERT_NE(gKept, nullptr) << "the open went on in the background";
    EXPECT_EQ(node->common.pending, gKept);
    EXPECT_EQ(fires.fired, 0) << "a pending node waits for the completion";
    EXPECT_EQ(node->error, -1);
    const uInt32 refBefore = node->viRef;
    if (c.fate == kGenerationChanged) ++DSField<int32>(space->ds, ZR_DS_SERIAL);
    if (c.fate == kDisposed) space.reset();
    VIServerPendingComplete(gKept, kErrNone, 0x1234);
    if (c.fate == kStays) {
      EXPECT_EQ(node->viRef, 0x1234u);
      EXPECT_EQ(node->error, kErrNone);
      EXPECT_EQ(node->common.pending, nullptr);
      EXPECT_EQ(fires.fired, 1);
    } else {
      EXPECT_EQ(fires.fired, 0) << "the completion of a caller that went away wakes nothing";
      if (space) {
        EXPECT_EQ(node->viRef, refBefore) << "nothing is written into the data space";
        EXPECT_EQ(node->error, -1);
        EXPECT_EQ(node->common.pending, gKept) << "the node is left as the reset found it";
      }
    }
    space.reset();
    RemoveFromTestSet(vi);
    DisposeInstrument(vi, 1);
  }
  DSDisposeHandle(reinterpret_cast<UHandle>(name));
  ZRAppRefUnregister(&app);
}

}  // namespace
