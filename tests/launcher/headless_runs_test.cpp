// Headless runs as a script uses them: starts at the same time are
// independent, each with its own output and status; with the hand-over
// asked for, a later start's document runs exactly once, in whichever
// instance took it, even when it meets the first instance's quit; a
// crashed run's temporary folder is removed by the next start, and
// nothing is left behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/print_vis.h"
#include "tests/launcher/scratch_run_fixture.h"

namespace {
namespace fs = std::filesystem;

// A start that takes longer than this hangs.
constexpr int kStartHangSeconds = 120;

size_t Count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

using HeadlessRunsTest = ScratchRunTest;

TEST_F(HeadlessRunsTest, TwentyDemosAtOnceEachPrintTheirOwnTable) {
  std::string expected;
  for (long n = 1, a = 1, b = 1; n <= 20; ++n, b = a + b, a = b - a)
    expected += std::to_string(n) + " " + std::to_string(a) + "\n";
  std::vector<ChildProcess> children;
  for (int i = 0; i < 20; ++i) children.push_back(StartChild(std::string(ZR_BIN_DIR) + "/zrdemo", {}));
  for (size_t i = 0; i < children.size(); ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    ASSERT_GT(children[i].pid, 0);
    EXPECT_EQ(WaitChild(children[i], false, kStartHangSeconds), 0) << children[i].output;
    EXPECT_EQ(children[i].output, expected);
  }
  EXPECT_TRUE(LeftNothing());
}

TEST_F(HeadlessRunsTest, WithTheHandOverAskedForBothDocumentsRunOnce) {
  const std::string launcher = LauncherCopy("app");
  const std::string prefs = HandOverPrefs();
  const std::string first = Put("first.vi", vifix::PrintingVIAfterWait("first.vi", "first ran", 3000));
  const std::string second = Put("second.vi", vifix::PrintingVI("second.vi", "second ran"));
  ChildProcess a = StartChild(launcher, {"-pref", prefs, first});
  ASSERT_GT(a.pid, 0);
  // The first instance serves the hand-over once its channel is there.
  int status = -2;
  while (fs::is_empty(folder_ + "/run") && (status = WaitChild(a, true)) == -2) usleep(10 * 1000);
  ASSERT_EQ(status, -2) << a.output;
  std::string output;
  EXPECT_EQ(RunChild(launcher, {"-pref", prefs, second}, &output), 0) << output;
  EXPECT_EQ(output, "") << "the document was handed over";
  EXPECT_EQ(WaitChild(a, false, kStartHangSeconds), 0) << a.output;
  EXPECT_EQ(Count(a.output, "first ran\n"), 1u) << a.output;
  EXPECT_EQ(Count(a.output, "second ran\n"), 1u) << a.output;
  EXPECT_TRUE(LeftNothing());
}

// The later start meets the first instance at every point of its short
// life, its quit among them: the document runs exactly once, in one of the
// two, and no start hangs or fails. Four lanes, each with a launcher of
// its own, run at once.
TEST_F(HeadlessRunsTest, AHandOverRacingTheFirstInstancesQuitLosesNothing) {
  // 200 starts; the sanitizer build, whose starts cost several times as
  // much, makes 80 of them.
#ifdef __SANITIZE_ADDRESS__
  constexpr int kLanes = 4, kPairsPerLane = 10;
#else
  constexpr int kLanes = 4, kPairsPerLane = 25;
#endif
  const std::string prefs = HandOverPrefs();
  const std::string first = Put("a.vi", vifix::PrintingVI("a.vi", "a ran"));
  const std::string second = Put("b.vi", vifix::PrintingVI("b.vi", "b ran"));
  std::vector<std::string> launchers;
  for (int lane = 0; lane < kLanes; ++lane) launchers.push_back(LauncherCopy("lane" + std::to_string(lane)));
  std::vector<std::string> failures(kLanes);
  std::vector<std::thread> lanes;
  for (int lane = 0; lane < kLanes; ++lane) {
    lanes.emplace_back([&, lane] {
      for (int pair = 0; pair < kPairsPerLane; ++pair) {
        ChildProcess a = StartChild(launchers[lane], {"-pref", prefs, first});
        // From at once to well past the first instance's end.
        usleep(useconds_t(pair * (1000 / kPairsPerLane) * 1000));
        ChildProcess b = StartChild(launchers[lane], {"-pref", prefs, second});
        const int sa = WaitChild(a, false, kStartHangSeconds), sb = WaitChild(b, false, kStartHangSeconds);
        const std::string both = a.output + b.output;
        if (sa != 0 || sb != 0 || Count(both, "a ran\n") != 1 || Count(both, "b ran\n") != 1) {
          failures[lane] += "pair " + std::to_string(pair) + ": statuses " + std::to_string(sa) + " " +
                            std::to_string(sb) + "\n--- first:\n" + a.output + "--- second:\n" + b.output;
          return;
        }
      }
    });
  }
  for (std::thread &t : lanes) t.join();
  for (int lane = 0; lane < kLanes; ++lane) EXPECT_EQ(failures[lane], "") << "lane " << lane;
  EXPECT_TRUE(LeftNothing());
}

TEST_F(HeadlessRunsTest, TheNextStartRemovesWhatACrashedRunLeft) {
  // What a run killed outright leaves: its folder, unlocked now, in the
  // user's folder that run made.
  const std::string userFolder = folder_ + "/tmp/zr-" + std::to_string(geteuid());
  fs::create_directory(userFolder);
  fs::permissions(userFolder, fs::perms::owner_all, fs::perm_options::replace);
  const std::string crashed = userFolder + "/zr-run-dead01";
  fs::create_directories(crashed);
  WriteFile(crashed + "/zrtl4242.rsc", "left by a crash");
  WriteFile(crashed + "/LoadTrace.txt", "left by a crash");
  std::string output;
  EXPECT_EQ(RunChild(std::string(ZR_BIN_DIR) + "/zrdemo", {}, &output), 0) << output;
  EXPECT_TRUE(LeftNothing());
}

}  // namespace
