// The colour ring of the colour menu: capacity, unique rings, the values
// it refuses, names, removal and a failed allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "tests/support/fault_sweep.h"
#include "app/compat/color_history_ring.h"

namespace {

std::vector<uInt32> Colors(const ColorHistoryRing &ring) {
  std::vector<uInt32> colors;
  uInt32 color = 0;
  for (int32 i = 0; ring.Get(i, &color, nullptr); ++i) colors.push_back(color);
  return colors;
}

std::string NameAt(const ColorHistoryRing &ring, int32 index) {
  uInt8 name[256] = {9, 'u', 'n', 't', 'o', 'u', 'c', 'h', 'e', 'd'};
  if (!ring.Get(index, nullptr, name)) return "(none)";
  return std::string(reinterpret_cast<const char *>(name + 1), name[0]);
}

const uInt8 kRed[] = "\003red";
const uInt8 kBlue[] = "\004blue";

class ColorHistoryRingTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

}  // namespace

TEST_F(ColorHistoryRingTest, AddingKeepsTheNewestUpToTheCapacity) {
  struct Case {
    const char *what;
    int32 capacity;
    bool unique;
    std::vector<uInt32> added;
    std::vector<uInt32> held;  // oldest first
  };
  const uInt32 A = 0xFF0000, B = 0x00FF00, C = 0x0000FF;
  const Case cases[] = {
      {"seven into six keeps the last six", 6, false, {1, 2, 3, 4, 5, 6, 7}, {2, 3, 4, 5, 6, 7}},
      {"a unique ring moves a colour added again", 6, true, {A, B, A}, {B, A}},
      {"a ring that is not unique keeps both", 6, false, {A, B, A}, {A, B, A}},
      {"a unique ring ignores transparent", 4, true, {A, kColorTransparent, B}, {A, B}},
      {"any ring keeps transparent", 4, false, {kColorTransparent}, {kColorTransparent}},
      {"no ring holds the empty-slot value", 4, false, {A, kColorRingEmpty, B}, {A, B}},
      {"full and wrapped, then unique", 3, true, {A, B, C, 4, B}, {C, 4, B}},
      {"capacity 1", 1, false, {A, B}, {B}},
      {"capacity 0 holds nothing", 0, false, {A}, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ColorHistoryRing ring(c.capacity, c.unique);
    for (uInt32 color : c.added) ring.Add(color, nullptr);
    EXPECT_EQ(Colors(ring), c.held);
    EXPECT_EQ(ring.Count(), int32(c.held.size()));
  }
}

TEST_F(ColorHistoryRingTest, NamesAreCopiesOwnedByTheRing) {
  ColorHistoryRing ring(2, false);
  uInt8 name[8] = {3, 'r', 'e', 'd'};
  ring.Add(1, name);
  name[1] = 'X';  // the ring kept its own copy
  ring.Add(2, nullptr);
  EXPECT_EQ(NameAt(ring, 0), "red");
  EXPECT_EQ(NameAt(ring, 1), "");  // no name: an empty string
  EXPECT_EQ(NameAt(ring, 2), "(none)");
  ring.Add(3, kBlue);  // drops the oldest and its name
  EXPECT_EQ(NameAt(ring, 0), "");
  EXPECT_EQ(NameAt(ring, 1), "blue");
}

TEST_F(ColorHistoryRingTest, Remove) {
  struct Case {
    const char *what;
    std::vector<uInt32> added;  // into a ring of capacity 4
    int32 index;
    std::vector<uInt32> held;
  };
  const Case cases[] = {
      {"the only entry: empty again", {7}, 0, {}},
      {"the oldest", {1, 2, 3}, 0, {2, 3}},
      {"the middle", {1, 2, 3}, 1, {1, 3}},
      {"the newest", {1, 2, 3}, 2, {1, 2}},
      {"across the wrap", {1, 2, 3, 4, 5, 6}, 1, {3, 5, 6}},
      // Indices at or past the count used to write outside the arrays.
      {"the count", {1, 2, 3}, 3, {1, 2, 3}},
      {"past the capacity", {1, 2, 3}, 9, {1, 2, 3}},
      {"negative", {1, 2}, -1, {1, 2}},
      {"from an empty ring", {}, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ColorHistoryRing ring(4, false);
    for (uInt32 color : c.added) ring.Add(color, kRed);
    ring.Remove(c.index);
    EXPECT_EQ(Colors(ring), c.held);
    // The ring goes on working: the next colour becomes the newest.
    ring.Add(99, nullptr);
    std::vector<uInt32> after = c.held;
    after.push_back(99);
    if (after.size() > 4) after.erase(after.begin());
    EXPECT_EQ(Colors(ring), after);
  }
}

// Without memory for its arrays the ring has capacity 0 and ignores
// everything; without memory for a name, the entry has none.
TEST_F(ColorHistoryRingTest, FailedAllocations) {
  const int runs = SweepAllocationFaults("ring", [](FaultRun &run) {
    ColorHistoryRing *ring = run([] { return new ColorHistoryRing(3, true); });
    if (run.Fired()) {
      EXPECT_EQ(ring->Capacity(), 0);
      ring->Add(5, kRed);
      EXPECT_EQ(ring->Count(), 0);
      ring->Remove(0);
    } else {
      EXPECT_EQ(ring->Capacity(), 3);
    }
    delete ring;
  });
  EXPECT_EQ(runs, 2);
  ColorHistoryRing ring(2, false);
  FaultRun run(1);
  run([&] { ring.Add(5, kRed); });
  EXPECT_TRUE(run.Fired());
  EXPECT_EQ(Colors(ring), std::vector<uInt32>{5});
  EXPECT_EQ(NameAt(ring, 0), "");
}
