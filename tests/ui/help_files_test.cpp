// Help files through a recording opener in place of the desktop's.
#include "zr/help_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/process/desktop_opener.h"
#include "tests/support/engine_setup.h"
#include "zr/path.h"

namespace help_files_test {

// Runs WShowHelp against an opener that starts nothing. The fixture installs RecordingOpener
// before each test; it adds the path it is handed to gOpened and answers with gOpenerStarts, so a
// test sets the answer first and reads the list afterwards. SetUp resets both globals so that no
// test sees another's paths.
std::vector<std::string> gOpened;
bool gOpenerStarts = true;
bool RecordingOpener(const char *path) {
  // Recorded before the answer, so a refused start still leaves its path in the list.
  gOpened.emplace_back(path);
  return gOpenerStarts;
}

std::string WorkingFolder() {
  char buffer[PATH_MAX];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class HelpFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override {
    gOpened.clear();
    gOpenerStarts = true;
    platform::SetDesktopOpener(RecordingOpener);
  }
  void TearDown() override {
    platform::SetDesktopOpener(nullptr);
    for (Path p : paths_) (void)FDestroyPath(&p);
  }
  // The fixture keeps the path and destroys it in TearDown, so a test must not. A failed
  // conversion is reported but does not stop the test.
  Path PathOf(const std::string &text) {
    Path p = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p), kErrNone) << text;
    paths_.push_back(p);
    return p;
  }
  Path NotAPath() {
    Path p = FNotAPath(nullptr);
    paths_.push_back(p);
    return p;
  }
  std::vector<Path> paths_;
};

// Every command but quit opens the whole file; the folder and the
// change-directory flag never move the working folder.
TEST_F(HelpFilesTest, CommandsOpenTheFileWithTheDesktopsOpener) {
  const std::string before = WorkingFolder();
  // A shell would split this at the spaces and the semicolon and expand $HOME; the path must reach
  // the opener as one unchanged string.
  const Path file = PathOf("/opt/zr help/manual; rm -rf $HOME.html");
  const Path folder = PathOf("/opt/zr help");
  for (int32 command : {int32(kHelpContext), int32(kHelpContents), int32(kHelpFinder), int32(kHelpKeyword), 99}) {
    gOpened.clear();
    EXPECT_EQ(WShowHelp(0, file, command, 42, 1, nullptr, folder), 0) << command;
    EXPECT_EQ(gOpened, std::vector<std::string>{"/opt/zr help/manual; rm -rf $HOME.html"}) << command;
    EXPECT_EQ(WorkingFolder(), before) << command;
  }
}

TEST_F(HelpFilesTest, QuitNeedsNoFileAndOpensNothing) {
  // Quit answers 0 even for the kind of file that gives 1 under kHelpContents.
  EXPECT_EQ(WShowHelp(0, NotAPath(), kHelpQuit, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WShowHelp(0, nullptr, kHelpQuit, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(WShowHelp(0, PathOf("/opt/help.html"), kHelpQuit, 0, 0, nullptr, nullptr), 0);
  EXPECT_TRUE(gOpened.empty());
}

TEST_F(HelpFilesTest, FailuresAnswerOneOrTwo) {
  const struct {
    const char *what;
    Path file;
    bool opens;
    int32 result;
  } rows[] = {
      {"not a path", NotAPath(), true, 1},
      {"a relative path", PathOf("docs/help.html"), true, 2},
      {"an opener that does not start", PathOf("/opt/help.html"), false, 1},
  };
  for (const auto &row : rows) {
    gOpenerStarts = row.opens;
    EXPECT_EQ(WShowHelp(0, row.file, kHelpContents, 0, 0, nullptr, nullptr), row.result) << row.what;
  }
  // The list is not cleared between rows, so this also shows that the first two rows never reached
  // the opener.
  EXPECT_EQ(gOpened, std::vector<std::string>{"/opt/help.html"});
}

}  // namespace help_files_test
