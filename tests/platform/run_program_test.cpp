// Running a program with an argument vector: each argument arrives as it
// was given, with no shell to split, expand or run any of it, and the
// program's exit code comes back.
#include "platform/process/run_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/child_process.h"

namespace {
TEST(RunProgramTest, ArgumentsArriveUnchangedAndTheExitCodeComesBack) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string script = folder + "/record";
  const std::string out = folder + "/args";
  // Writes its argument count and each argument between brackets, then
  // exits with the code its environment asks for.
  std::ofstream(script) << "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > '" << out
                        << "'\nexit 3\n";
  ASSERT_EQ(chmod(script.c_str(), 0700), 0);

  const std::string odd = "a b;$(touch " + folder + "/ran) 'q' \"d\" `x` *\nline";
  EXPECT_EQ(platform::RunProgramAndWait(script, {odd}), 3);
  std::stringstream got;
  got << std::ifstream(out).rdbuf();
  EXPECT_EQ(got.str(), "1\n[" + odd + "]\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/ran"));

  EXPECT_EQ(platform::RunProgramAndWait(folder + "/missing", {"x"}), -1);
  EXPECT_EQ(platform::RunProgramAndWait("true", {}), 0);  // found along PATH
  std::filesystem::remove_all(folder);
}
}  // namespace
