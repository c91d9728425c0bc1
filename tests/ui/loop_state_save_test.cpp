// Saving the main loop's depth and tracking around a nested synchronous
// call: inside it the call's handlers are at the root level with no
// tracking, and both come back afterwards.
#include <vector>

#include "tests/ui/ui_fixture.h"
#include "zr/ui_loop.h"

namespace {

struct Seen {
  int32 level, tracking, inside;
};
std::vector<Seen> gSeen;

void Note() { gSeen.push_back({WGetEventLevel(), WIsTracking(), WInsideTracking()}); }

void SavesAndRestoresInsideAHandler(intptr_t, intptr_t, intptr_t, intptr_t) {
  WStartTrack(0);
  WSetInsideTracking(1);
  Note();
  int32 depth = 0, tracking = 0;
  WSaveLoopState(1, &depth, &tracking, nullptr);
  Note();
  WSaveLoopState(0, &depth, &tracking, nullptr);
  Note();
  WEndTrack();
  WQuitNestedMainLoop();
}

using LoopStateSaveTest = UiTest;

TEST_F(LoopStateSaveTest, TheCallSeesTheRootLevelAndTheHandlerGetsItsStateBack) {
  gSeen.clear();
  ASSERT_EQ(WPostCallEvent(SavesAndRestoresInsideAHandler, 0, kLevelAnyDepth, -1, 0, 0, 0, 0, nullptr), kErrNone);
  WMainLoop(1, 1);
  ASSERT_EQ(gSeen.size(), 3u);
  const int32 level = gSeen[0].level;
  EXPECT_GE(level, 2) << "a handler runs inside the loop, and tracking in state 2 adds one";
  const Seen expected[] = {{level, 1, 1}, {0, 0, 0}, {level, 1, 1}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gSeen[i].level, expected[i].level);
    EXPECT_EQ(gSeen[i].tracking, expected[i].tracking);
    EXPECT_EQ(gSeen[i].inside, expected[i].inside);
  }
  EXPECT_EQ(WIsAtRootLevel(), 1);
}

}  // namespace
