// Parameter lists: one reference per element, taken on insertion and given
// back on removal and destruction; positions; failed releases; refused
// allocations.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "tests/manager/lists/lists_failing_memory.h"
#include "tests/support/engine_setup.h"
#include "zr/lists.h"

namespace {

// A reference-counted object whose Release can be made to throw.
class Counted {
 public:
  explicit Counted(int id) : id_(id) {}
  virtual ~Counted() = default;
  virtual void AddRef() { ++refs_; }
  virtual void Release() {
    if (failRelease_) throw std::runtime_error("release failed");
    --refs_;
  }
  int id() const { return id_; }
  int refs() const { return refs_; }
  void FailRelease(bool on) { failRelease_ = on; }

 private:
  int id_;
  int refs_ = 0;
  bool failRelease_ = false;
};

using List = ParamList<Counted, kFailingMemory>;

class ParamListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    failing_memory::GrantAll();
    liveBefore_ = failing_memory::gLiveBlocks;
    for (int i = 0; i < 6; ++i) objects_.push_back(std::make_unique<Counted>(i));
  }
  void TearDown() override {
    failing_memory::GrantAll();
    EXPECT_EQ(failing_memory::gLiveBlocks, liveBefore_);
  }

  Counted *O(int i) { return objects_[size_t(i)].get(); }

  static std::vector<int> Ids(const List &list) {
    std::vector<int> ids;
    for (int32 i = 0; i < list.Count(); ++i) ids.push_back(list.At(i) ? list.At(i)->id() : -1);
    return ids;
  }

  void Fill(List &list, int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(list.Insert(O(i), kParamListEnd), kErrNone);
  }

  std::vector<std::unique_ptr<Counted>> objects_;
  int liveBefore_ = 0;
};

// Insert before the index (the front below 1), append past the end.
TEST_F(ParamListTest, InsertPlacesByIndex) {
  struct Case {
    int32 index;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {0, {5, 0, 1, 2}},  {-3, {5, 0, 1, 2}}, {1, {0, 5, 1, 2}},
      {3, {0, 1, 2, 5}},  {4, {0, 1, 2, 5}},  {kParamListEnd, {0, 1, 2, 5}},
  };
  for (const Case &c : cases) {
    List list;
    Fill(list, 3);
    EXPECT_EQ(list.Insert(O(5), c.index), kErrNone) << c.index;
    EXPECT_EQ(Ids(list), c.expected) << c.index;
    EXPECT_EQ(O(5)->refs(), 1) << c.index;
  }
  EXPECT_EQ(O(5)->refs(), 0);
}

// Each element holds exactly one reference, also an object that is in the
// list twice; removal and destruction give back exactly one each.
TEST_F(ParamListTest, ReferencesFollowMembership) {
  {
    List list;
    Fill(list, 3);
    ASSERT_EQ(list.Insert(O(1), 0), kErrNone);
    ASSERT_EQ(list.Insert(nullptr, 1), kErrNone);  // NULL is kept, never counted
    EXPECT_EQ(Ids(list), (std::vector<int>{1, -1, 0, 1, 2}));
    EXPECT_EQ(O(0)->refs(), 1);
    EXPECT_EQ(O(1)->refs(), 2);
    EXPECT_EQ(list.RemoveAt(0), kErrNone);
    EXPECT_EQ(O(1)->refs(), 1);
    EXPECT_EQ(list.RemoveAt(0), kErrNone);  // the NULL element
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2}));
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(O(i)->refs(), 0) << i;
}

// Below 0 and kParamListEnd mean the first element; other indices outside
// the list are refused with 1 and change nothing.
TEST_F(ParamListTest, RemoveAtChoosesTheElement) {
  struct Case {
    int32 index;
    MgErr result;
    std::vector<int> left;
  };
  const Case cases[] = {
      {0, kErrNone, {1, 2}},  {2, kErrNone, {0, 1}},  {-5, kErrNone, {1, 2}},
      {kParamListEnd, kErrNone, {1, 2}}, {3, kErrArg, {0, 1, 2}}, {100, kErrArg, {0, 1, 2}},
  };
  for (const Case &c : cases) {
    List list;
    Fill(list, 3);
    EXPECT_EQ(list.RemoveAt(c.index), c.result) << c.index;
    EXPECT_EQ(Ids(list), c.left) << c.index;
  }
  List empty;
  EXPECT_EQ(empty.RemoveAt(kParamListEnd), kErrArg);
  EXPECT_EQ(empty.RemoveAt(-1), kErrArg);
  EXPECT_EQ(empty.At(0), nullptr);
}

TEST_F(ParamListTest, AtAnswersNullOutsideTheList) {
  List list;
  Fill(list, 2);
  EXPECT_EQ(list.At(1), O(1));
  EXPECT_EQ(list.At(2), nullptr);
  EXPECT_EQ(list.At(-1), nullptr);
}

// A release that throws leaves the element in the list with its reference.
TEST_F(ParamListTest, FailedReleaseKeepsTheElement) {
  List list;
  Fill(list, 2);
  O(0)->FailRelease(true);
  EXPECT_EQ(list.RemoveAt(0), kErrArg);
  EXPECT_EQ(Ids(list), (std::vector<int>{0, 1}));
  EXPECT_EQ(O(0)->refs(), 1);
  O(0)->FailRelease(false);
}

// Destruction releases in order and stops at a release that throws;
// nothing escapes the destructor and the storage is freed (TearDown).
TEST_F(ParamListTest, DestructionStopsAtAFailedRelease) {
  {
    List list;
    Fill(list, 4);
    O(2)->FailRelease(true);
  }
  EXPECT_EQ(O(0)->refs(), 0);
  EXPECT_EQ(O(1)->refs(), 0);
  EXPECT_EQ(O(2)->refs(), 1);
  EXPECT_EQ(O(3)->refs(), 1);

  // Destroyed through its operation table, as the list's owners do.
  std::unique_ptr<List> owned(new List);
  ASSERT_EQ(owned->Insert(O(4), 0), kErrNone);
  owned.reset();
  EXPECT_EQ(O(4)->refs(), 0);
}

// Every allocation of the list failing in turn: the failing insertion
// answers 2, adds no reference and leaves the list as it was.
TEST_F(ParamListTest, EachFailedAllocationChangesNothing) {
  for (int granted = 0;; ++granted) {
    ASSERT_LT(granted, 100);
    failing_memory::RefuseAfter(granted);
    {
      List list;
      std::vector<int> expected;
      for (int i = 0; i < 6; ++i) {
        const MgErr err = list.Insert(O(i), i % 2 ? 0 : kParamListEnd);
        if (err == kErrNone) {
          expected.insert(i % 2 ? expected.begin() : expected.end(), i);
          EXPECT_EQ(O(i)->refs(), 1) << granted;
        } else {
          EXPECT_EQ(err, kErrMemFull) << granted;
          EXPECT_EQ(O(i)->refs(), 0) << granted;
        }
        EXPECT_EQ(Ids(list), expected) << granted;
      }
      // Only a list whose record was refused stays empty: it answers 2.
      if (list.Count() == 0) {
        EXPECT_EQ(list.RemoveAt(0), kErrMemFull) << granted;
      }
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(O(i)->refs(), 0) << granted;
    const bool refused = failing_memory::gRefusals > 0;
    failing_memory::GrantAll();
    EXPECT_EQ(failing_memory::gLiveBlocks, liveBefore_) << granted;
    if (!refused) break;
  }
}

}  // namespace
