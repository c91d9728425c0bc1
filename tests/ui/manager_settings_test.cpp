// The manager settings and questions by number.
#include "zr/manager_settings.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/support/engine_setup.h"
#include "zr/fonts.h"
#include "zr/network.h"
#include "zr/thread.h"

namespace manager_settings_test {

class ManagerSettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override {
    saved_[0] = gAppFont;
    saved_[1] = gSystemFont;
    saved_[2] = gDialogFont;
  }
  void TearDown() override {
    gAppFont = saved_[0];
    gSystemFont = saved_[1];
    gDialogFont = saved_[2];
  }
  FontIndex saved_[3];
};

// Settings 11, 14 and 15 are set by one selector and read by another;
// 8, 9 and 19 are only set.
TEST_F(ManagerSettingsTest, SettingsAreSetAndReadByTheirSelectors) {
  const struct { int32 setting, set, get; } pairs[] = {{11, 11, 12}, {14, 14, 16}, {15, 15, 17}};
  int32 value = 0;
  for (const auto &pair : pairs) {
    value = 100 + pair.setting;
    EXPECT_EQ(GetManagerLong(&value, pair.set), kErrNone);
    value = -1;
    EXPECT_EQ(GetManagerLong(&value, pair.get), kErrNone);
    EXPECT_EQ(value, 100 + pair.setting) << pair.setting;
    EXPECT_EQ(ManagerSetting(pair.setting), 100 + pair.setting);
  }
  for (int32 setting : {8, 9, 19}) {
    value = 200 + setting;
    EXPECT_EQ(GetManagerLong(&value, setting), kErrNone);
    EXPECT_EQ(ManagerSetting(setting), 200 + setting);
  }
  EXPECT_EQ(ManagerSetting(12), 0) << "a getter's number has no slot";
  value = 5;
  EXPECT_EQ(GetManagerLong(&value, 10), kErrNone);
  EXPECT_EQ(value, 5);
}

TEST_F(ManagerSettingsTest, FontsAndTheLauncherInstance) {
  gAppFont = 31;
  gSystemFont = 32;
  gDialogFont = 33;
  const struct {
    int32 selector, expected;
  } rows[] = {{2, 31}, {3, 32}, {4, 33}, {1, 0}};  // no launcher started this engine
  for (const auto &row : rows) {
    int32 value = -1;
    EXPECT_EQ(GetManagerLong(&value, row.selector), kErrNone);
    EXPECT_EQ(value, row.expected) << row.selector;
  }
}

TEST_F(ManagerSettingsTest, UnknownSelectorsAndANullValueAreRefused) {
  for (int32 selector : {0, 7, 13, 18, 20, -1, 945}) {
    int32 value = 77;
    EXPECT_EQ(GetManagerLong(&value, selector), kErrArg) << selector;
    EXPECT_EQ(value, 77) << selector;
  }
  EXPECT_EQ(GetManagerLong(nullptr, 11), kErrArg);
}

// The main thread has its record in the thread table; a thread the engine
// did not make has none: 53 with 0.
TEST_F(ManagerSettingsTest, TheCallingThreadsIndex) {
  int32 value = -1;
  EXPECT_EQ(GetManagerLong(&value, 6), kErrNone);
  EXPECT_EQ(value, ThThreadGetIndex(ThThreadGetCurrent()));
  MgErr outside = kErrNone;
  int32 outsideValue = -1;
  std::thread([&] { outside = GetManagerLong(&outsideValue, 6); }).join();
  EXPECT_EQ(outside, kErrNotSupported);
  EXPECT_EQ(outsideValue, 0);
}

// A connection id the network layer does not know: its error, 1, with -1.
TEST_F(ManagerSettingsTest, AConnectionWithoutARecordGivesMinusOne) {
  int32 value = 12345;
  EXPECT_EQ(GetManagerLong(&value, 5), kErrArg);
  EXPECT_EQ(value, -1);
}

}  // namespace manager_settings_test
