// Fixture of the window-manager tests: memory, threads, the event queue
// and the window system up for each test, torn down after it.
#pragma once

#include <gtest/gtest.h>

#include "zr/events.h"
#include "zr/memory.h"
#include "zr/thread.h"

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MemZonesUp()) {
      ASSERT_EQ(MemInit(), kErrNone);
    }
    ThInit();
    ASSERT_EQ(WEventQueueInit(1), kErrNone);
    ASSERT_EQ(WInitWindowSystem(), kErrNone);
  }
  void TearDown() override {
    WTermWindowSystem();
    EXPECT_EQ(WEventQueueInit(0), kErrNone);
  }

  static WEventRec Event(int32 kind, WindHandle window = kRootWindow) {
    WEventRec event{};
    event.kind = kind;
    event.window = window;
    return event;
  }
};
