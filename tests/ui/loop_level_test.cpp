// The main loop's root level as handlers see it, and the wake mode.
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "ui/ui_internal.h"
#include "zr/ui_loop.h"

namespace {

std::vector<int32> gAtRoot;

void InnerRecordsAndEnds(intptr_t, intptr_t, intptr_t, intptr_t) {
  gAtRoot.push_back(WIsAtRootLevel());
  WQuitNestedMainLoop();
}
void OuterRecordsNestsAndEnds(intptr_t, intptr_t, intptr_t, intptr_t) {
  gAtRoot.push_back(WIsAtRootLevel());
  EXPECT_EQ(WPostCallEvent(InnerRecordsAndEnds, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WMainLoop(1, 1);
  gAtRoot.push_back(WIsAtRootLevel());
  WQuitNestedMainLoop();
}

using LoopLevelTest = UiTest;

TEST_F(LoopLevelTest, OnlyTheOutermostLoopIsAtRootLevel) {
  gAtRoot.clear();
  EXPECT_EQ(WIsAtRootLevel(), 1) << "outside every loop";
  ASSERT_EQ(WPostCallEvent(OuterRecordsNestsAndEnds, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WMainLoop(1, 1);
  // The outer handler, the handler of the nested loop, the outer handler
  // again once the nested loop has ended.
  EXPECT_EQ(gAtRoot, std::vector<int32>({1, 0, 1}));
}

TEST_F(LoopLevelTest, SettingTheWakeModeAnswersTheOldOneOrZeroWhenNothingChanged) {
  ASSERT_EQ(WCurrentWakeMode(), kWakeModePostedMessage) << "the mode until the first pump";
  const struct {
    int32 set, answer, after;
  } steps[] = {
      {kWakeModeQuick, kWakeModePostedMessage, kWakeModeQuick},
      {kWakeModeQuick, 0, kWakeModeQuick},
      {kWakeModeDefault, 0, kWakeModeQuick},
      {kWakeModeAfterInput, kWakeModeQuick, kWakeModeAfterInput},
      {kWakeModeWakeThread, kWakeModeAfterInput, kWakeModeWakeThread},
      {kWakeModePostedMessage, kWakeModeWakeThread, kWakeModePostedMessage},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.set);
    EXPECT_EQ(WSetWakeMode(step.set), step.answer);
    EXPECT_EQ(WCurrentWakeMode(), step.after);
  }
}

}  // namespace

namespace {
std::vector<int32> gModalLevels;

void RecordLevelAndEnd(intptr_t, intptr_t, intptr_t, intptr_t) {
  gModalLevels.push_back(WGetEventLevel());
  gModalLevels.push_back(WIsAtRootLevel());
  WQuitNestedMainLoop();
}

// A modal level adds to the event level: inside the outermost loop's
// handler with one modal level up, the loop is no longer at root level.
TEST_F(LoopLevelTest, ModalLevelsRaiseTheEventLevel) {
  struct Row {
    int32 enter;
    int32 depth, level, atRoot;
  } const rows[] = {{1, 1, 1, 1}, {1, 2, 2, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}};
  for (const Row &r : rows) {
    EXPECT_EQ(WChangeModalDepth(r.enter), r.depth);
    EXPECT_EQ(WGetEventLevel(), r.level);
    EXPECT_EQ(WIsAtRootLevel(), r.atRoot);
  }
  gModalLevels.clear();
  EXPECT_EQ(WChangeModalDepth(1), 1);
  ASSERT_EQ(WPostCallEvent(RecordLevelAndEnd, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WMainLoop(1, 1);
  EXPECT_EQ(WChangeModalDepth(0), 0);
  EXPECT_EQ(gModalLevels, std::vector<int32>({2, 0}));
}

// Leaving a modal level wakes the main loop when events wait, and only then.
TEST_F(LoopLevelTest, LeavingAModalLevelWakesTheLoopForWaitingEvents) {
  EXPECT_EQ(WChangeModalDepth(1), 1);
  WEventRec event = Event(9);
  ASSERT_EQ(WPostEvent(&event, 0, kLevelRoot), kErrNone);
  WClearWake();
  EXPECT_EQ(WChangeModalDepth(0), 0);
  EXPECT_TRUE(WWakePending());

  WDispatchPendingEvents();
  WClearWake();
  EXPECT_EQ(WChangeModalDepth(1), 1);
  EXPECT_EQ(WChangeModalDepth(0), 0);
  EXPECT_FALSE(WWakePending());
}
}  // namespace
