// Runs of the launcher at the same time each write a debug log of their
// own, complete from its header to the last line of the quit sequence; no
// run moves or removes the log of another that still runs.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/print_vis.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

namespace {
const std::string kRunLogsLauncher = std::string(ZR_BIN_DIR) + "/zrlaunch";
// The last line a run writes into its log, at the very end of its quit.
const char kLastLine[] = "Recovered 0 DS Hdls for 0 bytes.\n";

int CountOf(const std::string &text, const std::string &part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(RunLogsTest, LauncherRunsAtOnceEachWriteACompleteLogOfTheirOwn) {
  const std::string folder = std::filesystem::canonical(MakeTempFolder()).string();
  std::optional<ScratchHome> home(std::in_place, folder);
  std::filesystem::create_directories(folder + "/tmp");
  home->Set("TMPDIR", folder + "/tmp");
  const std::string prefs = folder + "/prefs.ini";
  WriteFile(prefs, "[BrakonRT]\nallowMultipleInstances=True\nDPrintfLogging=True\n");
  const std::string on = folder + "/on.vi", once = folder + "/once.vi";
  const Bytes onBytes = vifix::PrintingVIThatRunsOn("on.vi", "on.vi runs");
  const Bytes onceBytes = vifix::PrintingVI("once.vi", "once.vi ran");
  WriteFile(on, std::string(onBytes.begin(), onBytes.end()));
  WriteFile(once, std::string(onceBytes.begin(), onceBytes.end()));

  // Two runs that go on until they are told to quit, and one that starts
  // and ends meanwhile.
  ChildProcess running[2];
  for (ChildProcess &child : running) {
    child = StartChild(kRunLogsLauncher, {"-pref", prefs, on});
    ASSERT_GT(child.pid, 0);
    int status = -2;
    while (child.output.find("on.vi runs") == std::string::npos && (status = WaitChild(child, true)) == -2) {
    }
    ASSERT_EQ(status, -2) << "the run ended by itself: " << child.output;
  }
  std::string output;
  EXPECT_EQ(RunChild(kRunLogsLauncher, {"-pref", prefs, once}, &output), 0) << output;
  for (ChildProcess &child : running) {
    ASSERT_EQ(kill(child.pid, SIGTERM), 0);
    EXPECT_EQ(WaitChild(child, false, 60), 128 + SIGTERM) << child.output;
  }

  // The names share the start of the shortest one, the first run's.
  const std::string folderOfLogs = home->Home() + "/.local/state/zr";
  std::string first;
  int files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folderOfLogs)) {
    const std::string name = entry.path().string();
    ++files;
    if (first.empty() || name.size() < first.size()) first = name;
  }
  EXPECT_EQ(files, 3) << "one log a run, none moved aside";
  ASSERT_GT(first.size(), 7u);
  ASSERT_EQ(first.substr(first.size() - 7), "cur.txt");
  const std::string prefix = first.substr(0, first.size() - 7);
  for (const char *end : {"cur.txt", "2_cur.txt", "3_cur.txt"}) {
    SCOPED_TRACE(end);
    const std::string log = ReadFile(prefix + end);
    EXPECT_EQ(log.rfind("####\n#Date: ", 0), 0u) << log;
    EXPECT_EQ(CountOf(log, "#AppKind: AppLib\n"), 1) << log;
    EXPECT_EQ(CountOf(log, kLastLine), 1) << log;
    EXPECT_EQ(log.size() - log.rfind(kLastLine), sizeof kLastLine - 1) << "the run's last line ends its log";
  }
  home.reset();
  std::filesystem::remove_all(folder);
}
}  // namespace
