// The launcher's command line must split back into the launcher's own
// arguments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "tests/support/engine_setup.h"
#include "zr/manager.h"
#include "zr/memory.h"

namespace {
// The join and the split both count the program's name as word 0, so the result leaves it out and
// can be compared with the input directly.
std::vector<std::string> RoundTrip(const std::vector<std::string> &words) {
  std::vector<char *> argv{const_cast<char *>("zrlaunch")};
  for (const std::string &w : words) argv.push_back(const_cast<char *>(w.c_str()));
  const std::optional<std::string> line = JoinCommandLine(int(argv.size()), argv.data(), nullptr);
  EXPECT_TRUE(line.has_value());
  int32 argc = 0;
  char **split = nullptr;
  // A refused join is split as an empty line, so the test records a failure instead of reading an
  // empty optional.
  MgGetArgv(line ? line->c_str() : "", &argc, &split);
  std::vector<std::string> back;
  for (int32 i = 1; i < argc; ++i) back.emplace_back(split[i]);
  // The words were copied into strings above, so nothing returned points into the released block.
  DSDisposePtr(reinterpret_cast<UPtr>(split));
  return back;
}

TEST(CommandLineJoinTest, SplitsBackIntoTheSameWords) {
  EnsureManagerCore();
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"a.vi"},
      {"/path with blanks/x.vi", "second"},
      {"", "empty before"},
      {"tab\there"},
      {"quote\"inside", "(parens)", "line\nbreak"},
      {"-pref", "/tmp/my prefs.ini", "--", "after"},
  };
  for (const auto &words : cases) EXPECT_EQ(RoundTrip(words), words);
}

TEST(CommandLineJoinTest, RefusesWordsTheLineCannotHold) {
  // A double quote is refused at the start of a word or in a word with blanks; inside a blank-free
  // word, as in quote"inside above, it passes.
  for (const char *word : {"\"leading quote", "blank and \"quote\"", "\"only"}) {
    char *argv[] = {const_cast<char *>("zrlaunch"), const_cast<char *>(word)};
    std::string bad;
    EXPECT_FALSE(JoinCommandLine(2, argv, &bad).has_value()) << word;
    EXPECT_EQ(bad, word);
  }
}
}  // namespace
