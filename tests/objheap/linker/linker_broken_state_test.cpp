// A VI that cannot run shows as broken: a call the linker cannot bind
// breaks its caller (execution state 0), and every caller above learns
// that a subVI is broken; a run of a broken VI is then refused with 1003.
// A data space's link info whose read stops early leaves no slot holding
// what the default data stored there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/link_info_builder.h"
#include "tests/objheap/linker/linker_fixture.h"
#include "zr/link_info.h"
#include "zr/vi_run.h"

namespace {

using vifix::LinkInfoBytes;
using vifix::LinkSection;

class LinkerBrokenStateTest : public LinkerScenarioTest {
 protected:
  VI *Idle(int32 kind, const std::string &name) {
    VI *vi = Make(kind, name);
    if (vi) SetVIExecState(vi, kExecStateIdle);
    return vi;
  }
  static void Calls(VI *caller, VI *callee) {
    ASSERT_EQ(caller->subVIs.Insert(callee, -1), kErrNone);
    ASSERT_EQ(callee->callers.Insert(caller, -1), kErrNone);
  }
  static int32 StateOf(const VI *vi) { return vi->execState & 0xF; }
};

TEST_F(LinkerBrokenStateTest, AnUnboundCallBreaksTheCallerAndEveryIdleCallerAbove) {
  VI *top = Idle(kVIKindTopLevel, "Top.vi");
  VI *running = Idle(kVIKindTopLevel, "Running.vi");
  VI *middle = Idle(kVIKindSubVI, "Middle.vi");
  ASSERT_TRUE(top && running && middle);
  Calls(top, middle);
  Calls(running, middle);
  SetVIExecState(running, kExecStateRunTopLevel);
  LinkRef *ref = nullptr;
  ASSERT_EQ(LinkNewRef(LinkVIPublic(middle), kLinkVI, PName("Nowhere.vi").p(), nullptr, 0, nullptr, nullptr, &ref),
            kErrNone);
  ref->UnPatch(kLinkAllOffsets);  // what the loader does with a call it cannot bind

  EXPECT_NE(middle->viFlags & kVIBadSubVI, 0u);
  EXPECT_EQ(StateOf(middle), kExecStateBad);
  EXPECT_EQ(VINotRunningError(middle), kErrVIBroken);
  EXPECT_NE(top->viFlags & kVISubVIBad, 0u) << "a subVI is broken";
  EXPECT_EQ(StateOf(top), kExecStateBad);
  EXPECT_EQ(VINotRunningError(top), kErrVIBroken);
  EXPECT_NE(running->viFlags & kVISubVIBad, 0u);
  EXPECT_EQ(StateOf(running), kExecStateRunTopLevel) << "a running VI keeps running";
}

TEST_F(LinkerBrokenStateTest, ARefreshWithoutAReasonLeavesTheStateAlone) {
  VI *vi = Idle(kVIKindTopLevel, "Fine.vi");
  ASSERT_NE(vi, nullptr);
  vi->viFlags |= kVISubVIBusy;  // a subVI runs elsewhere: not broken
  VIRefreshStateDisplay(vi);
  EXPECT_EQ(StateOf(vi), kExecStateIdle);
  EXPECT_EQ(VINotRunningError(vi), kErrVINotRunnable);
}

// Callers in a cycle: the walk ends at a caller already told.
TEST_F(LinkerBrokenStateTest, ACycleOfCallersIsWalkedOnce) {
  VI *a = Idle(kVIKindSubVI, "Cycle a.vi");
  VI *b = Idle(kVIKindSubVI, "Cycle b.vi");
  ASSERT_TRUE(a && b);
  Calls(a, b);
  Calls(b, a);
  b->viFlags |= kVIBadSubVI;
  VIRefreshStateDisplay(b);
  EXPECT_EQ(StateOf(a), kExecStateBad);
  EXPECT_EQ(StateOf(b), kExecStateBad);
  EXPECT_NE(a->viFlags & kVISubVIBad, 0u);
}

// A block whose public another data space holds already: nothing of it is
// linked, and the slot its entry names, which held the default data's
// word, is cleared instead of being taken for a link.
TEST_F(LinkerBrokenStateTest, AnAbortedDataSpaceLinkClearsTheSlotsItNames) {
  VI *holder = WithDS(kVIKindSubVI, "Twice.vi");
  VI *second = Make(kVIKindSubVI, "Second.vi");
  ASSERT_TRUE(holder && second);
  ASSERT_EQ(NewVIDataSpace(second), kErrNone);
  ASSERT_EQ(DSSetHSzClr(second->dataSpace, kDSSize), kErrNone);
  const uInt32 stored = 0xDEADBEEF;
  std::memcpy(*second->dataSpace + kSlot, &stored, 4);
  std::memcpy(*second->dataSpace + kSlot + 4, &stored, 4);

  LinkSection links{"VIDS", "Twice.vi", {}, {}};
  links.entries.push_back({"VIDS", "Gone.vi", {uint32_t(kSlot)}, {}});
  links.entries.push_back({"XFun", "lib.so:f", {uint32_t(kSlot + 4)}, {}});
  const Bytes block = LinkInfoBytes({links});
  UHandle h = nullptr;
  ASSERT_EQ(AZNewHandleFromPtr(block.data(), &h, int32(block.size())), kErrNone);
  EXPECT_EQ(AddLinkInfo(second->dataSpace, kLinkDataSpace, h, nullptr, kLinkInfoNoLoad), 0);
  AZDisposeHandle(h);
  EXPECT_EQ(Slot(second, kSlot), 0u);
  EXPECT_EQ(Slot(second, kSlot + 4), 0u);
  EXPECT_EQ(LinkDataSpacePublic(second->dataSpace), nullptr);
  EXPECT_EQ(LinkDataSpacePublic(holder->dataSpace), DSPublic(holder)) << "the holder keeps its public";
}

}  // namespace
