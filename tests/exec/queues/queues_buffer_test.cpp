// The ring buffer of queues and notifiers: lossy insertion at either end,
// growth steps and the order of the elements across a wrapped growth.
#include "tests/exec/queues/queues_fixture.h"
#include "tests/support/debug_capture.h"

namespace {
using MechBufferTest = QueuesTest;

// Reads the elements front to back through ToArray and leaves them in the buffer, so callers can
// go on to check Count() or insert more. An empty buffer must answer kErrBufferEmpty, and
// I32Elements turns a null array into an empty vector.
std::vector<int32> Contents(MechBuffer &buffer, const TypeDesc *arrayTd) {
  UHandle array = nullptr;
  EXPECT_EQ(buffer.ToArray(arrayTd, &array, true), buffer.Count() ? kErrNone : kErrBufferEmpty);
  std::vector<int32> out = I32Elements(array);
  DisposeArray(&array);
  return out;
}

TEST_F(MechBufferTest, LossyInsertionIntoAFullBufferDropsAnEndIntoTheCallersBuffer) {
  enum : int32 { A = 1, B = 2, C = 3, D = 4 };
  const struct {
    bool atBack;
    std::vector<int32> after;
    int32 handedBack;
  } cases[] = {
      {true, {B, C, D}, A},
      {false, {D, A, B}, C},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.atBack ? "at the back" : "at the front");
    MechBuffer buffer;
    ASSERT_EQ(buffer.Init(1, 3, i32_.td(), true), kErrNone);
    for (int32 v : {A, B, C}) {
      // Put swaps: it stores the value and writes what the slot held back through the pointer, so
      // each insertion works on a copy.
      int32 slot = v;
      ASSERT_EQ(buffer.Put(&slot, true), kErrNone);
      EXPECT_EQ(slot, 0) << "an empty slot hands back default data";
    }
    int32 d = D;
    // With A, B, C held, D at the back pushes A out at the front, and D at the front pushes C out
    // at the back; the count stays at 3.
    ASSERT_EQ(buffer.Put(&d, c.atBack), kErrNone);
    EXPECT_EQ(d, c.handedBack);
    EXPECT_EQ(Contents(buffer, i32Array_.td()), c.after);
    EXPECT_EQ(buffer.Count(), 3);
  }
}

TEST_F(MechBufferTest, AFullBufferThatIsNotLossyRefusesWithFull) {
  MechBuffer buffer;
  ASSERT_EQ(buffer.Init(1, 2, i32_.td(), false), kErrNone);
  int32 v = 1;
  ASSERT_EQ(buffer.Put(&v, true), kErrNone);
  ASSERT_EQ(buffer.Put(&v, true), kErrNone);
  // At its maximum of 2 the buffer can neither grow nor drop an element, so the third insertion
  // fails and the capacity stays.
  EXPECT_EQ(buffer.Put(&v, true), kErrBufferFull);
  EXPECT_EQ(buffer.Capacity(), 2);
}

TEST_F(MechBufferTest, AutomaticGrowthDoublesThenAddsFixedSteps) {
  const struct {
    int32 from, maximum, to;
  } cases[] = {
      {1, -1, 2},
      {65536, -1, 131072},
      {131072, -1, 393216},
      {2, 3, 3},  // never above the maximum
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.from);
    MechBuffer buffer;
    ASSERT_EQ(buffer.Init(c.from, c.maximum, i32_.td(), false), kErrNone);
    ASSERT_EQ(buffer.Capacity(), c.from);
    // -1 lets the buffer choose the step: 65536 doubles to 131072, but 131072 grows by 262144 to
    // 393216. From 2, doubling would give 4, so the maximum of 3 cuts it short.
    ASSERT_EQ(buffer.Grow(-1), kErrNone);
    EXPECT_EQ(buffer.Capacity(), c.to);
  }
  MechBuffer bounded;
  ASSERT_EQ(bounded.Init(3, 3, i32_.td(), false), kErrNone);
  // Already at its maximum, so growth is refused instead of succeeding without effect.
  EXPECT_EQ(bounded.Grow(-1), kErrBufferFull);
}

TEST_F(MechBufferTest, GrowthKeepsTheOrderOfAWrappedBuffer) {
  MechBuffer buffer;
  ASSERT_EQ(buffer.Init(4, -1, i32_.td(), false), kErrNone);
  for (int32 v : {1, 2, 3, 4}) {
    int32 slot = v;
    ASSERT_EQ(buffer.Put(&slot, true), kErrNone);
  }
  int32 out = 0;
  // Taking 1 from the front frees the first slot, which makes the next insertion wrap.
  ASSERT_EQ(buffer.Get(&out, false), kErrNone);
  EXPECT_EQ(out, 1);
  for (int32 v : {5, 6}) {  // 5 wraps into the freed slot, 6 needs growth
    int32 slot = v;
    ASSERT_EQ(buffer.Put(&slot, true), kErrNone);
  }
  // The insertion of 6 found all 4 slots taken and doubled the capacity by itself, as the buffer
  // has no maximum.
  EXPECT_EQ(buffer.Capacity(), 8);
  EXPECT_EQ(Contents(buffer, i32Array_.td()), (std::vector<int32>{2, 3, 4, 5, 6}));
  // An insertion at the front after the growth shows that the start of the ring was moved
  // correctly too.
  int32 front = 9;
  ASSERT_EQ(buffer.Put(&front, false), kErrNone);
  EXPECT_EQ(Contents(buffer, i32Array_.td()), (std::vector<int32>{9, 2, 3, 4, 5, 6}));
}

TEST_F(MechBufferTest, SettingsThatMeanNothingAreReportedAndSettled) {
  const struct {
    int32 maximum;
    bool lossy;
    const char *warning;
    int32 maximumAfter;
    bool lossyAfter;
  } cases[] = {
      {0, false, "Max space cannot be zero; changing to -1 (unbounded)", -1, false},
      {-1, true, "Without bounds, setting lossy TRUE is meaningless.", -1, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    MechBuffer buffer;
    const std::string output =
        CaptureDebugOutput([&] { ASSERT_EQ(buffer.Init(1, c.maximum, i32_.td(), c.lossy), kErrNone); });
    EXPECT_NE(output.find(c.warning), std::string::npos) << output;
    EXPECT_EQ(buffer.Maximum(), c.maximumAfter);
    EXPECT_EQ(buffer.Lossy(), c.lossyAfter);
  }
}

TEST_F(MechBufferTest, GettingFromAnEmptyBufferAnswersEmpty) {
  MechBuffer buffer;
  ASSERT_EQ(buffer.Init(1, -1, i32_.td(), false), kErrNone);
  int32 out = 5;
  EXPECT_EQ(buffer.Get(&out, false), kErrBufferEmpty);
  EXPECT_EQ(buffer.Get(&out, true), kErrBufferEmpty);
  // A failed Get leaves the caller's buffer untouched, whichever end was asked for.
  EXPECT_EQ(out, 5);
  EXPECT_EQ(buffer.Put(nullptr, true), kErrArg);
}
}  // namespace
