// LoadInstrument on a caller: its subVIs load through the linker before it
// is listed, the caller-callee relation is recorded both ways, a callee
// whose connector pane differs from the one the caller expects breaks the
// caller, a missing callee leaves the reference waiting for a later load,
// and a caller's data space holds its callee's block address.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures/descriptor_builder.h"
#include "fixtures/link_info_builder.h"
#include "tests/objheap/loader/vi_load_fixture.h"
#include "zr/find_vi_file.h"
#include "zr/vi_run.h"
#include "zr/vi_search_path.h"

namespace {

class VILoadLinkedTest : public VILoadFromScratchTest {
 protected:
  void PutFixture(const std::string &name) { WriteBytes(name, *vifix::Fixture(name)); }
  static std::vector<std::string> Listed() {
    std::vector<std::string> names;
    for (VI *v = TestSetHead(); v; v = v->next) names.push_back(NameOfVI(v));
    return names;
  }
  static LinkRef *RefTo(VI *caller, const std::string &name) {
    const std::vector<uInt8> p = PStrOf(name);
    return LinkFindRef(LinkVIPublic(caller), p.data(), kLinkVI);
  }
};

TEST_F(VILoadLinkedTest, ACallerLoadsItsCalleeFirstAndBothKnowEachOther) {
  PutFixture("callee.vi");
  VI *caller = nullptr;
  ASSERT_EQ(LoadFixture("caller.vi", 0, &caller, nullptr), kLoadStatusLoaded);
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"callee.vi", "caller.vi"}));
  VI *callee = TestSetHead();
  ASSERT_EQ(caller->subVIs.Count(), 1);
  EXPECT_EQ(*caller->subVIs.At(0), callee);
  ASSERT_EQ(callee->callers.Count(), 1);
  EXPECT_EQ(*callee->callers.At(0), caller);
  EXPECT_EQ(caller->viFlags & kVIBadSubVI, 0u) << "not broken";
  LinkRef *ref = RefTo(caller, "callee.vi");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->target, LinkVIPublic(callee));
  EXPECT_EQ(closes_, 2) << "each file closed once";
}

TEST_F(VILoadLinkedTest, ACalleeWithAnotherConnectorPaneBreaksTheCaller) {
  // min.vi's empty pane under the callee's name: the caller expects one I32.
  WriteBytes("callee.vi", vifix::VIBuilder()
                              .Settings([] {
                                vifix::VISettings s;
                                s.instrState = vifix::kCompileNeeded;
                                return s;
                              }())
                              .ConnectorPane(tdb::Cluster({}).Stored())
                              .VILinks(vifix::LinkInfoBytes({{"ZRIN", "callee.vi", {}, {}}}))
                              .Build());
  VI *caller = nullptr;
  ASSERT_EQ(LoadFixture("caller.vi", 0, &caller, nullptr), kLoadStatusLoaded);
  ASSERT_NE(caller, nullptr);
  EXPECT_NE(caller->viFlags & kVIBadSubVI, 0u) << "broken";
  ASSERT_NE(RefTo(caller, "callee.vi"), nullptr);
  EXPECT_NE(RefTo(caller, "callee.vi")->target, nullptr) << "bound, though to a callee it cannot call";
}

TEST_F(VILoadLinkedTest, AMissingCalleeWaitsForALaterLoad) {
  VI *caller = nullptr;
  ASSERT_EQ(LoadFixture("caller.vi", 0, &caller, nullptr), kLoadStatusLoaded);
  ASSERT_NE(caller, nullptr);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"caller.vi"}));
  LinkRef *ref = RefTo(caller, "callee.vi");
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->target, nullptr);
  EXPECT_NE(ref->flags & kLinkUnresolved, 0u);

  VI *callee = nullptr;
  ASSERT_EQ(LoadFixture("callee.vi", 0, &callee, nullptr), kLoadStatusLoaded);
  EXPECT_EQ(ref->target, LinkVIPublic(callee)) << "bound by the later load";
  EXPECT_EQ(callee->callers.Count(), 1);
}

// Its callee missing, the caller loads broken: a run of it is refused
// with 1003 instead of calling into a subVI that is not there.
TEST_F(VILoadLinkedTest, ACallerWhoseCalleeIsMissingLoadsBroken) {
  VI *caller = nullptr;
  ASSERT_EQ(LoadFixture("caller.vi", 0, &caller, nullptr), kLoadStatusLoaded);
  ASSERT_NE(caller, nullptr);
  EXPECT_NE(caller->viFlags & kVIBadSubVI, 0u);
  EXPECT_EQ(caller->execState & 0xF, kExecStateBad);
  EXPECT_EQ(VINotRunningError(caller), kErrVIBroken);
  EXPECT_EQ(RunVI(caller, 0), kErrVIBroken);
}

TEST_F(VILoadLinkedTest, ACallersDataSpaceHoldsItsCalleesBlockAddress) {
  PutFixture("callee-ds.vi");
  VI *caller = nullptr;
  ASSERT_EQ(LoadFixture("caller-ds.vi", 0, &caller, nullptr), kLoadStatusLoaded);
  ASSERT_NE(caller, nullptr);
  VI *callee = TestSetHead();
  ASSERT_NE(callee, caller);
  ASSERT_NE(callee->dataSpace, nullptr);
  uInt32 slot = 0;
  std::memcpy(&slot, *caller->dataSpace + vifix::kCalleeDataSpaceSlot, 4);
  EXPECT_EQ(slot, uInt32(uintptr_t(*callee->dataSpace)));
}

}  // namespace
