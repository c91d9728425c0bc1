// A data space that moved while its layout grew: its callers are patched
// again so that their slots name it, callers of a reentrant VI keep the
// clones they hold (no new ones), and a reentrant caller's clones are
// patched like the caller itself.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/objheap/linker/linker_fixture.h"
#include "zr/compiled_code.h"
#include "zr/exec_abi.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/vi_data_space.h"

namespace {

constexpr int32 kGrowth = 1 << 20;  // far past the block: it moves

class DataSpaceMovedLinksTest : public LinkerScenarioTest {
 protected:
  // A reference of the caller's data space to the callee's at kSlot,
  // bound at once when the callee is given (it is there already).
  static LinkRef *CallRef(VI *caller, const std::string &name, VI *callee = nullptr) {
    LinkRef *ref = nullptr;
    const int32 offsets[] = {kSlot};
    EXPECT_EQ(LinkNewRef(LinkDataSpacePublic(caller->dataSpace), kLinkDataSpace, PName(name).p(), offsets, 1,
                         nullptr, nullptr, &ref),
              kErrNone);
    if (callee) LinkResolveWaiting(LinkerNameBucket(PName(name).p()), LinkDataSpacePublic(callee->dataSpace));
    return ref;
  }
  static uInt32 Slot(UHandle ds) {
    uInt32 word;
    std::memcpy(&word, *ds + kSlot, 4);
    return word;
  }
  // Grows the VI's data space through the compile state until it moved.
  static void Move(VI *vi) {
    const UPtr before = *vi->dataSpace;
    ASSERT_EQ(SetCompileDataSpace(vi), kErrNone);
    GCompile()->dsSize += kGrowth;
    ASSERT_EQ(FinishDSGlobals(), kErrNone);
    ASSERT_NE(*vi->dataSpace, before) << "the block did not move";
  }
};

TEST_F(DataSpaceMovedLinksTest, CallersStillNameAMovedSubVIDataSpace) {
  VI *first = WithDS(kVIKindSubVI, "First.vi");
  VI *second = WithDS(kVIKindSubVI, "Second.vi");
  LinkRef *a = CallRef(first, "Moving.vi");
  LinkRef *b = CallRef(second, "Moving.vi");
  VI *callee = WithDS(kVIKindSubVI, "Moving.vi");
  ASSERT_NE(callee, nullptr);
  const UHandle calleeDS = callee->dataSpace;
  ASSERT_NE(Slot(first->dataSpace), 0u);
  ASSERT_NO_FATAL_FAILURE(Move(callee));
  // Every caller's slot holds the callee's new block address.
  for (VI *caller : {first, second}) EXPECT_EQ(Slot(caller->dataSpace), uInt32(uintptr_t(*calleeDS)));
  for (LinkRef *ref : {a, b}) {
    EXPECT_EQ(ref->target, LinkDataSpacePublic(calleeDS));
    EXPECT_FALSE(ref->flags & (kLinkBad | kLinkUnresolved));
  }
  EXPECT_EQ(LinkObjClientCount(LinkDataSpacePublic(calleeDS)), 2);
}

TEST_F(DataSpaceMovedLinksTest, CallersOfAMovedReentrantVIKeepTheirClones) {
  VI *callee = WithDS(kVIKindSubVI, "Shared.vi", true);
  VI *first = WithDS(kVIKindSubVI, "One.vi");
  VI *second = WithDS(kVIKindSubVI, "Two.vi");
  ASSERT_NE(CallRef(first, "Shared.vi", callee), nullptr);
  ASSERT_NE(CallRef(second, "Shared.vi", callee), nullptr);
  LinkObj *pub = LinkDataSpacePublic(callee->dataSpace);
  ASSERT_EQ(LinkObjCloneCount(pub), 2);
  const uInt32 one = Slot(first->dataSpace);
  const uInt32 two = Slot(second->dataSpace);
  ASSERT_NO_FATAL_FAILURE(Move(callee));
  EXPECT_EQ(LinkObjCloneCount(pub), 2) << "no clone made for a caller that has one";
  EXPECT_EQ(Slot(first->dataSpace), one);
  EXPECT_EQ(Slot(second->dataSpace), two);
}

TEST_F(DataSpaceMovedLinksTest, AReentrantCallersClonesArePatchedAsWell) {
  VI *caller = WithDS(kVIKindSubVI, "Outer.vi", true);
  VI *user = WithDS(kVIKindSubVI, "User.vi");
  ASSERT_NE(CallRef(user, "Outer.vi", caller), nullptr);  // gives Outer.vi a clone
  LinkObj *outer = LinkDataSpacePublic(caller->dataSpace);
  ASSERT_EQ(LinkObjCloneCount(outer), 1);
  const UHandle clone = LinkObjCloneAt(outer, 0);
  LinkRef *ref = CallRef(caller, "Inner.vi");
  VI *callee = WithDS(kVIKindSubVI, "Inner.vi");
  ASSERT_NE(callee, nullptr);
  ASSERT_EQ(ref->target, LinkDataSpacePublic(callee->dataSpace));
  // The clone's slot, cleared here, is written again once the callee moves.
  std::memset(*clone + kSlot, 0, 4);
  ASSERT_NO_FATAL_FAILURE(Move(callee));
  EXPECT_EQ(Slot(clone), Slot(caller->dataSpace));
  EXPECT_NE(Slot(clone), 0u);
}

}  // namespace
