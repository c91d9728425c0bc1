// The main loop's root level as handlers see it, and the wake mode.
#include <vector>

#include "tests/ui/ui_fixture.h"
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

TEST_F(LoopLevelTest, SettingTheWakeModeAnswersTheOldOne) {
  const int32 original = WSetWakeMode(kWakeModePostedMessage);
  EXPECT_EQ(WSetWakeMode(kWakeModeQuick), kWakeModePostedMessage);
  EXPECT_EQ(WSetWakeMode(original), kWakeModeQuick);
}

}  // namespace
