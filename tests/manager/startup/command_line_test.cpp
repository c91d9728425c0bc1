// Splitting the launcher's command line, the run mode and the options the
// manager skips when it walks document arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/manager.h"
#include "zr/memory.h"

namespace {
// These tests feed fixed inputs to the line splitter, the run-mode lookup and the option skipper,
// and compare each result with a table row. Split checks argv[0] against the application name even
// when the line is null or blank, copies the remaining words, and only then disposes of argv. The
// fixture brings the manager core up before each test. The other two tests skip the splitter and
// build argv straight from literals through const_cast, so the functions they call must not write
// to the strings.
std::vector<std::string> Split(const char *line) {
  int32 argc = -1;
  char **argv = nullptr;
  MgGetArgv(line, &argc, &argv);
  EXPECT_NE(argv, nullptr);
  std::vector<std::string> words;
  for (int32 i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  EXPECT_STREQ(argv[0], MgAppName());
  DSDisposePtr(reinterpret_cast<UPtr>(argv));
  return words;
}

struct SplitCase {
  const char *line;
  std::vector<std::string> words;
};

class CommandLineTest : public testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
};

TEST_F(CommandLineTest, SplitsLikeTheLauncherLine) {
  // Blanks alone yield no word, but an empty pair of quotes does: "" x gives an empty word and
  // then x.
  const SplitCase cases[] = {
      {nullptr, {}},
      {"", {}},
      {" \t  \t", {}},
      {"a b c", {"a", "b", "c"}},
      {"one \"two words\" three", {"one", "two words", "three"}},
      {"\ta\t\tb ", {"a", "b"}},
      {"\"unterminated quote runs to the end", {"unterminated quote runs to the end"}},
      {"\"\" x", {"", "x"}},
      {"in\"side quote", {"in\"side", "quote"}},          // a quote inside a word is ordinary
      {"\"tab\tinside\" y", {"tab\tinside", "y"}},        // tabs inside quotes are kept
      {"\"ab\"cd", {"ab", "cd"}},                         // the closing quote ends the word
      {"x -- y z", {"x", "--", "y", "z"}},
  };
  for (const SplitCase &c : cases) EXPECT_EQ(Split(c.line), c.words) << (c.line ? c.line : "(null)");
}

// Either '/' or '-' may lead the option, and letter case is ignored. Order decides between two
// options: /Automation before /RegServer gives automation, and the reverse order gives register.
TEST_F(CommandLineTest, RunModeTakesTheFirstServerOption) {
  struct Case {
    std::vector<const char *> args;
    int32 mode;
  } const cases[] = {
      {{"app"}, kRunModeRun},
      {{"app", "x.vi"}, kRunModeRun},
      {{"app", "/regserver"}, kRunModeRegister},
      {{"app", "-RegServer"}, kRunModeRegister},
      {{"app", "-UNREGSERVER"}, kRunModeUnregister},
      {{"app", "/Automation", "/RegServer"}, kRunModeAutomation},
      {{"app", "/RegServer", "-Automation"}, kRunModeRegister},
  };
  for (const Case &c : cases) {
    std::vector<char *> argv;
    for (const char *a : c.args) argv.push_back(const_cast<char *>(a));
    EXPECT_EQ(MgGetRunMode(int32(argv.size()), argv.data()), c.mode) << c.args.back();
  }
}

// The result counts the entries to step over from index 1, the value included: -port 3079 gives 2,
// -reset gives 1 and leaves x.vi alone. Zero leaves the argument to the caller, as for doc.vi and
// -n.
TEST_F(CommandLineTest, SkipsEngineAndTargetOptionsWithTheirValues) {
  struct Case {
    std::vector<const char *> args;  // the option under test is args[1]
    int32 skipped;
  } const cases[] = {
      {{"app", ""}, 1},
      {{"app", "-pref", "my.ini"}, 2},
      {{"app", "-pref"}, 1},           // no value left to skip
      {{"app", "-PREF", "my.ini"}, 0}, // "-pref" compares exactly
      {{"app", "-target", "host2"}, 2},
      {{"app", "-PASSWORD", "secret"}, 2},
      {{"app", "-port", "3079"}, 2},
      {{"app", "-reset", "x.vi"}, 1},
      {{"app", "-QuitHost"}, 1},
      {{"app", "/automation"}, 1},
      {{"app", "-UnRegServer"}, 1},
      {{"app", "doc.vi"}, 0},
      {{"app", "-n", "doc.vi"}, 0},
  };
  for (const Case &c : cases) {
    std::vector<char *> argv;
    for (const char *a : c.args) argv.push_back(const_cast<char *>(a));
    EXPECT_EQ(SkipEngineOption(int32(argv.size()), argv.data(), 1), c.skipped) << c.args[1];
  }
}
}  // namespace
