// Starting execution threads from the main thread enters the main thread's
// apartment, counted so that OLE stop can give each entry back.
#include <gtest/gtest.h>

#include "platform/com_objects.h"
#include "platform/threads/com_apartment.h"
#include "tests/exec/exec_fixture.h"
#include "zr/exec.h"

namespace {
class MainThreadApartmentTest : public ExecTest {
 protected:
  void TearDown() override {
    // Give back what the starts entered, as OLE stop does.
    for (int32 count = TakeMainThreadComInitCount(); count > 0; --count) platform::CoUninitialize();
    ExecTest::TearDown();
  }
};

TEST_F(MainThreadApartmentTest, EachStartThatStartsThreadsCountsOneEntry) {
  Start();
  ASSERT_TRUE(ThIsMainThread());
  const int32 before = MainThreadComInitCount();
  ASSERT_EQ(StartESysThreads(2), kErrNone);
  EXPECT_EQ(MainThreadComInitCount(), before + 1);
  ASSERT_EQ(StartESysThreads(2), kErrNone);  // running already: nothing started, nothing entered
  EXPECT_EQ(MainThreadComInitCount(), before + 1);
  ASSERT_EQ(StartESysThreads(0), kErrNone);  // the user-interface system has no threads to start
  EXPECT_EQ(MainThreadComInitCount(), before + 1);
  EXPECT_EQ(TakeMainThreadComInitCount(), before + 1);
  EXPECT_EQ(MainThreadComInitCount(), 0);
  for (int32 count = before + 1; count > 0; --count) platform::CoUninitialize();
}

TEST_F(MainThreadApartmentTest, AMainThreadInTheOtherModeCountsNothing) {
  // Starts of earlier tests of this program may have left entries.
  for (int32 count = TakeMainThreadComInitCount(); count > 0; --count) platform::CoUninitialize();
  ASSERT_EQ(platform::ComEnterApartment(platform::ComApartment::kMultithreaded), platform::kComOk);
  Start();
  ASSERT_EQ(StartESysThreads(2), kErrNone);
  EXPECT_EQ(MainThreadComInitCount(), 0);
  platform::ComLeaveApartment();
}
}  // namespace
