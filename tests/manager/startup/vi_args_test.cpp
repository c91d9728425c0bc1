// The arguments kept for the application's VIs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/manager.h"

namespace {
// These tests cover which launch arguments remain available to the VIs. Keep runs one full cycle:
// it drops a vector left from before, sets the keep-all switch, stores the arguments, copies them
// back as strings, then disposes of them and resets the switch. The first disposal matters because
// a vector already kept blocks a new one, which the second test shows directly.
std::vector<std::string> Keep(std::vector<const char *> args, bool keepAll = false) {
  MgDisposeVIArgs();
  MgSetKeepAllArguments(keepAll);
  std::vector<char *> argv;
  for (const char *a : args) argv.push_back(const_cast<char *>(a));
  MgKeepVIArgs(int32(argv.size()), argv.data());
  int32 count = 0;
  char **vector = nullptr;
  MgGetVIArgs(&count, &vector);
  std::vector<std::string> kept;
  for (int32 i = 0; i < count; ++i) kept.emplace_back(vector[i]);
  MgDisposeVIArgs();
  MgSetKeepAllArguments(false);
  return kept;
}

using Words = std::vector<std::string>;

TEST(VIArgsTest, KeepsTheProgramNameAndWhatFollowsDoubleDash) {
  EnsureManagerCore();
  EXPECT_EQ(Keep({"app", "a.vi", "b.vi"}), (Words{"app"}));
  EXPECT_EQ(Keep({"app", "a.vi", "--", "x", "y"}), (Words{"app", "x", "y"}));
  EXPECT_EQ(Keep({"app", "--", "x"}), (Words{"app", "x"}));
  EXPECT_EQ(Keep({"app", "a", "--"}), (Words{"app"}));
  EXPECT_EQ(Keep({"app", "a", "--", "--", "b"}), (Words{"app", "--", "b"}));  // the first "--" counts
  // With keep-all on, nothing is filtered and even the "--" stays.
  EXPECT_EQ(Keep({"app", "a.vi", "--", "x"}, true), (Words{"app", "a.vi", "--", "x"}));
  // An empty argument list keeps nothing, not even a program name.
  EXPECT_EQ(Keep({}), Words{});
}

TEST(VIArgsTest, AKeptVectorIsNotReplaced) {
  EnsureManagerCore();
  MgDisposeVIArgs();
  const char *first[] = {"app", "--", "one"};
  const char *second[] = {"app", "--", "two"};
  MgKeepVIArgs(3, const_cast<char **>(first));
  MgKeepVIArgs(3, const_cast<char **>(second));
  int32 count = 0;
  char **vector = nullptr;
  MgGetVIArgs(&count, &vector);
  ASSERT_EQ(count, 2);
  // The second MgKeepVIArgs is ignored without an error, so index 1 still holds the first call's
  // word. Only MgDisposeVIArgs makes room for another vector.
  EXPECT_STREQ(vector[1], "one");
  MgDisposeVIArgs();
  MgGetVIArgs(&count, &vector);
  EXPECT_EQ(count, 0);
}
}  // namespace
