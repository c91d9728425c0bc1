// The VI list: callees stand before their callers however VIs arrive,
// validity of VI pointers, tree marking and the names of template
// instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "tests/objheap/vi_record_fixture.h"
#include "zr/app.h"
#include "zr/files.h"
#include "zr/memory.h"

namespace {

// The order rule: every listed VI stands after each of its listed subVIs.
testing::AssertionResult CalleesFirst() {
  std::map<const VI *, int> position;
  int at = 0;
  for (VI *v = TestSetHead(); v; v = v->next) position[v] = at++;
  for (VI *v = TestSetHead(); v; v = v->next)
    for (int32 i = 0; i < v->subVIs.Count(); ++i) {
      const VI *callee = *v->subVIs.At(i);
      if (position.count(callee) && position[callee] > position[v])
        return testing::AssertionFailure() << NameOf(v) << " stands before its subVI " << NameOf(callee);
    }
  // The back links agree with the forward ones.
  const VI *prev = nullptr;
  for (VI *v = TestSetHead(); v; prev = v, v = v->next)
    if (v->prev != prev) return testing::AssertionFailure() << "prev link of " << NameOf(v);
  if (TestSetTail() != prev) return testing::AssertionFailure() << "tail";
  return testing::AssertionSuccess();
}

TEST_F(VIRecordTest, ASubVIArrivingLaterIsPutBeforeItsCaller) {
  VI *caller = MakeUnlisted("Caller.vi");
  VI *sub = MakeUnlisted("Sub.vi");
  Link(caller, sub);
  AddToTestSet(caller);
  AddToTestSet(sub);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Sub.vi", "Caller.vi"}));
  EXPECT_TRUE(CalleesFirst());
}

// Callers that stand before the new VI's last subVI are moved after it,
// and their own callers after them in turn.
TEST_F(VIRecordTest, CallersMetBeforeTheLastSubVIAreMovedRecursively) {
  VI *top = MakeUnlisted("Top.vi");
  VI *mid = MakeUnlisted("Mid.vi");
  VI *leaf = MakeUnlisted("Leaf.vi");
  VI *x = MakeUnlisted("X.vi");
  Link(top, mid);
  Link(mid, x);
  Link(x, leaf);
  for (VI *v : {leaf, mid, top}) AddToTestSet(v);
  // Leaf and Mid are not related yet (X links them): Mid went to the head.
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Mid.vi", "Top.vi", "Leaf.vi"}));
  AddToTestSet(x);
  EXPECT_EQ(ListedNames(), (std::vector<std::string>{"Leaf.vi", "X.vi", "Mid.vi", "Top.vi"}));
  EXPECT_TRUE(CalleesFirst());
}

// Recursive VIs call each other in a cycle: no order keeps every callee
// first, and adding one must still end with each VI listed once.
TEST_F(VIRecordTest, ACycleOfCallsEndsTheRepair) {
  VI *a = MakeUnlisted("A.vi");
  VI *b = MakeUnlisted("B.vi");
  VI *c = MakeUnlisted("C.vi");
  Link(a, b);
  Link(b, c);
  Link(c, a);
  AddToTestSet(c);
  AddToTestSet(b);
  AddToTestSet(a);
  std::vector<std::string> names = ListedNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.vi", "B.vi", "C.vi"}));
  EXPECT_EQ(TestSetTail()->next, nullptr);
}

TEST_F(VIRecordTest, AddingAListedVIWarnsAndChangesNothing) {
  VI *a = Make(kVIKindSubVI, "A.vi");
  Make(kVIKindSubVI, "B.vi");
  const std::vector<std::string> before = ListedNames();
  const std::string log = CaptureDebugOutput([&] { AddToTestSet(a); });
  EXPECT_NE(log.find("VI already on TestSet"), std::string::npos) << log;
  EXPECT_EQ(ListedNames(), before);
}

// Random call graphs without cycles, their VIs listed in random order:
// the order rule holds after every addition.
TEST_F(VIRecordTest, RandomArrivalOrdersKeepCalleesFirst) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::vector<VI *> vis;
    for (int i = 0; i < 8; ++i) vis.push_back(MakeUnlisted("R" + std::to_string(i) + ".vi"));
    // Calls go from a higher index to a lower one: no cycles.
    for (int i = 1; i < 8; ++i)
      for (int j = 0; j < i; ++j)
        if (random() % 3 == 0) Link(vis[size_t(i)], vis[size_t(j)]);
    std::vector<VI *> order = vis;
    std::shuffle(order.begin(), order.end(), random);
    for (VI *v : order) {
      AddToTestSet(v);
      ASSERT_TRUE(CalleesFirst());
    }
    EXPECT_EQ(ListedNames().size(), 8u);
    for (VI *v : vis) {
      EXPECT_TRUE(RemoveFromTestSet(v));
      EXPECT_FALSE(RemoveFromTestSet(v));
      DisposeInstrument(v, 1);
      Forget(v);
    }
  }
}

TEST_F(VIRecordTest, OnlyListedVIsAreValid) {
  VI *listed = Make(kVIKindSubVI, "Listed.vi");
  VI *unlisted = MakeUnlisted("Unlisted.vi");
  EXPECT_TRUE(IsValidVI(listed));
  EXPECT_FALSE(IsValidVI(unlisted));
  EXPECT_FALSE(IsValidVI(nullptr));
  EXPECT_TRUE(RemoveFromTestSet(listed));
  EXPECT_FALSE(IsValidVI(listed));
  AddToTestSet(listed);
  EXPECT_TRUE(IsValidVI(listed));
}

// Top calls A and B, both call C (memory only, so visited but not
// counted), B also calls the polymorphic P.
TEST_F(VIRecordTest, MarkTreeMembersCountsEachNewlyMarkedVIOnce) {
  VI *top = Make(kVIKindTopLevel, "Top.vi");
  VI *a = Make(kVIKindSubVI, "A.vi");
  VI *b = Make(kVIKindSubVI, "B.vi");
  VI *c = Make(kVIKindSubVI, "C.vi");
  VI *p = Make(kVIKindSubVI, "P.vi");
  Link(top, a);
  Link(top, b);
  Link(a, c);
  Link(b, c);
  Link(b, p);
  c->viFlags2 |= kVI2MemoryOnly;
  p->viFlags2 |= kVI2Polymorphic;
  const auto clear = [&] {
    for (VI *v : {top, a, b, c, p}) v->instrState &= ~(kInstrVisited | kInstrMarked);
  };
  EXPECT_EQ(MarkTreeMembers(top, 0, 0), 4);  // top, a, b, p
  EXPECT_TRUE(c->instrState & kInstrVisited);
  EXPECT_FALSE(c->instrState & kInstrMarked);
  EXPECT_EQ(MarkTreeMembers(top, 0, 0), 0) << "all visited already";
  clear();
  EXPECT_EQ(MarkTreeMembers(top, 0, 1), 3) << "the polymorphic VI is skipped";
  EXPECT_FALSE(p->instrState & kInstrVisited);
  clear();
  EXPECT_EQ(MarkTreeMembers(b, 0, 0), 2);  // b, p
  EXPECT_FALSE(top->instrState & kInstrVisited);
  int32 count = -1;
  const std::string log = CaptureDebugOutput([&] { count = MarkTreeMembers(nullptr, 0, 0); });
  EXPECT_EQ(count, 0);
  EXPECT_NE(log.find("MarkTreeMembers: NULL VI"), std::string::npos) << log;
}

class TemplateNameTest : public VIRecordTest {
 protected:
  void SetUp() override {
    VIRecordTest::SetUp();
    UHandle table = AZNewHClr(4 + 8);
    ASSERT_NE(table, nullptr);
    const int32 count = 1;
    const uInt32 vi = kResTypeVI;
    std::memcpy(*table, &count, 4);
    std::memcpy(*table + 4, &vi, 4);
    std::memcpy(*table + 8, "vi\0\0", 4);
    FSetExtensionTables(table, nullptr);
    // Two rounds with nothing to rename: in a fresh process the next
    // round is the third.
    while (TemplateInstanceCounter() < 2) RenumberTemplateInstances();
  }
  // The number the next round gives ("3" in a fresh process).
  static std::string Next() { return std::to_string(TemplateInstanceCounter() + 1); }
  void TearDown() override {
    FDisposeExtensionTables();
    VIRecordTest::TearDown();
  }
  VI *Template(const std::string &name) {
    VI *vi = Make(kVIKindSubVI, name);
    vi->viFlags2 |= kVI2Template;
    return vi;
  }
};

TEST_F(TemplateNameTest, APathlessInstanceIsNumbered) {
  VI *instance = Template("Report.vi");
  const std::string n = Next();
  RenumberTemplateInstances();
  EXPECT_EQ(NameOf(instance), "Report " + n + ".vi");
  EXPECT_FALSE(VIIsTemplate(instance));
  EXPECT_EQ(FindVIByName(PName("report " + n + ".VI").p()), instance) << "published under the new name";
  EXPECT_EQ(FindVIByName(PName("Report.vi").p()), nullptr);
}

TEST_F(TemplateNameTest, ATakenNameGetsASecondNumber) {
  const std::string n = Next();
  Make(kVIKindSubVI, "REPORT " + n + ".VI");
  Make(kVIKindSubVI, "Report " + n + "-1.vi");
  VI *instance = Template("Report.vi");
  RenumberTemplateInstances();
  EXPECT_EQ(NameOf(instance), "Report " + n + "-2.vi");
  VI *second = Template("Report.vi");
  Make(kVIKindSubVI, "Report " + Next() + ".vi");
  const std::string m = Next();
  RenumberTemplateInstances();
  EXPECT_EQ(NameOf(second), "Report " + m + "-1.vi");
}

TEST_F(TemplateNameTest, TemplatesWithAFileAreLeftAlone) {
  VI *withFile = Template("Report.vi");
  withFile->path = FEmptyPath(nullptr);
  RenumberTemplateInstances();
  EXPECT_EQ(NameOf(withFile), "Report.vi");
  EXPECT_TRUE(VIIsTemplate(withFile));
}

TEST_F(TemplateNameTest, LongNamesAreCutBeforeTheNumber) {
  VI *instance = Template(std::string(230, 'x') + ".vi");
  const std::string n = Next();
  RenumberTemplateInstances();
  EXPECT_EQ(NameOf(instance), std::string(196, 'x') + " " + n + ".vi");
}

}  // namespace
