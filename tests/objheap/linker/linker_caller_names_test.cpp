// The recursion test before a subVI is linked: the VI's own name and its
// callers' names at any depth count, letter case aside, and a cycle of
// callers (which damaged links can make) ends the walk.
#include <gtest/gtest.h>

#include "tests/objheap/vi_record_fixture.h"
#include "zr/vi.h"

namespace {

using CallerNamesTest = VIRecordTest;

TEST_F(CallerNamesTest, TheVIAndEveryCallerAboveItCount) {
  VI *top = Make(kVIKindSubVI, "Top.vi");
  VI *mid = Make(kVIKindSubVI, "Mid.vi");
  VI *leaf = Make(kVIKindSubVI, "Leaf.vi");
  VI *aside = Make(kVIKindSubVI, "Aside.vi");
  Link(top, mid);
  Link(mid, leaf);
  const struct {
    VI *vi;
    const char *name;
    bool found;
  } cases[] = {
      {leaf, "Leaf.vi", true}, {leaf, "MID.VI", true}, {leaf, "top.vi", true}, {leaf, "Aside.vi", false},
      {mid, "Leaf.vi", false},  // callees do not count
      {aside, "Top.vi", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(NameOf(c.vi) + " / " + c.name);
    EXPECT_EQ(bool(VIOrCallerHasName(c.vi, PName(c.name).p())), c.found);
  }
  for (VI *vi : {top, mid, leaf, aside}) EXPECT_FALSE(vi->instrState & kInstrVisited) << "no mark is left";
}

TEST_F(CallerNamesTest, ACycleOfCallersEnds) {
  VI *a = Make(kVIKindSubVI, "Cycle A.vi");
  VI *b = Make(kVIKindSubVI, "Cycle B.vi");
  VI *c = Make(kVIKindSubVI, "Cycle C.vi");
  Link(a, b);
  Link(b, c);
  Link(c, a);
  EXPECT_TRUE(VIOrCallerHasName(a, PName("Cycle C.vi").p()));
  EXPECT_FALSE(VIOrCallerHasName(a, PName("Elsewhere.vi").p()));
  // Undo the cycle so that the records can be disposed in any order.
  (void)c->subVIs.RemoveKey(a);
  (void)a->callers.RemoveKey(c);
}

}  // namespace
