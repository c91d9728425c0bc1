// Launcher tests: a copy of the launcher in a scratch folder, engine
// libraries of the test's choosing around it, and an environment of its
// own (key stores, language, program-files folder, library path) that is
// put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

class LauncherFixture : public testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    root_ = MakeTempFolder();
    ASSERT_FALSE(root_.empty());
    root_ = fs::canonical(root_).string();  // as the launcher sees its own folder
    fs::create_directories(root_ + "/app");
    fs::create_directories(root_ + "/machine");
    fs::copy_file(std::string(ZR_BIN_DIR) + "/zrlaunch", Launcher());
    home_.emplace(root_);
    SetEnv("ProgramFiles", root_ + "/programs");
    SetEnv("LD_LIBRARY_PATH", std::nullopt);
    SetEnv("LANG", "en_US.UTF-8");
  }
  void TearDown() override {
    home_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  void SetEnv(const std::string &name, const std::optional<std::string> &value) { home_->Set(name, value); }

  std::string Launcher() const { return root_ + "/app/myapp"; }

  // Puts the test engine library of that form into the folder (relative to
  // the scratch folder) under the engine's file name.
  void PutEngine(const std::string &form, const std::string &folder) {
    std::filesystem::create_directories(root_ + "/" + folder);
    std::filesystem::copy_file(std::string(ZR_LAUNCHER_LIB_DIR) + "/lib" + form + ".so",
                               root_ + "/" + folder + "/libzrcore.so");
  }

  // A text value of the machine store, creating its key.
  static void PutMachineText(const char *key, const char *name, const std::string &text) {
    platform::RegKey k = 0;
    ASSERT_EQ(platform::RegCreateKey(platform::kRegLocalMachine, key, platform::kKeyAllAccess, &k), platform::kRegOk);
    ASSERT_EQ(platform::RegSetValue(k, name, platform::kRegSz, text.c_str(), uint32_t(text.size() + 1)),
              platform::kRegOk);
    platform::RegCloseKey(k);
  }

  int Run(const std::vector<std::string> &args, std::string *output) {
    return RunChild(Launcher(), args, output);
  }

  std::string root_;
  std::optional<ScratchHome> home_;  // and the test's other variables
};
