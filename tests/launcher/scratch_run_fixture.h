// Runs of the launcher in a scratch folder of the test's own: a private
// home, temporary folder ($TMPDIR, "tmp") and runtime folder
// ($XDG_RUNTIME_DIR, "run", where the hand-over channel lives), VI files
// put beside them, copies of the launcher whose single-instance key is
// their own, and the check that a run left nothing in either folder.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "fixtures/rsrc_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_home.h"

class ScratchRunTest : public testing::Test {
 protected:
  void SetUp() override {
    const std::string made = MakeTempFolder();
    ASSERT_FALSE(made.empty());
    folder_ = std::filesystem::canonical(made).string();
    home_.emplace(folder_);
    home_->Set("TMPDIR", folder_ + "/tmp");
    home_->Set("XDG_RUNTIME_DIR", folder_ + "/run");
    FreshFolders();
  }
  void TearDown() override {
    home_.reset();
    std::filesystem::remove_all(folder_);
  }

  // Empties the temporary and runtime folders (the runtime folder private,
  // as the hand-over channel asks).
  void FreshFolders() {
    namespace fs = std::filesystem;
    for (const char *name : {"/tmp", "/run"}) {
      fs::remove_all(folder_ + name);
      fs::create_directories(folder_ + name);
      fs::permissions(folder_ + name, fs::perms::owner_all, fs::perm_options::replace);
    }
  }
  bool LeftNothing() const {
    return std::filesystem::is_empty(folder_ + "/tmp") && std::filesystem::is_empty(folder_ + "/run");
  }

  std::string Put(const std::string &name, const Bytes &bytes) {
    const std::string path = folder_ + "/" + name;
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
  // A copy of the launcher in a folder of that name, beside the engine;
  // its full name, as the launcher sees it.
  std::string LauncherCopy(const std::string &dir) {
    namespace fs = std::filesystem;
    fs::create_directories(folder_ + "/" + dir);
    for (const char *file : {"zrlaunch", "libzrcore.so", "zrapp.rsc"})
      fs::copy_file(std::string(ZR_BIN_DIR) + "/" + file, folder_ + "/" + dir + "/" + file);
    char resolved[PATH_MAX];
    return realpath((folder_ + "/" + dir + "/zrlaunch").c_str(), resolved) ? resolved : std::string();
  }
  // A configuration that asks for the hand-over to a running instance.
  std::string HandOverPrefs() {
    const std::string path = folder_ + "/hand-over.ini";
    WriteFile(path, "[BrakonRT]\nallowMultipleInstances=False\n");
    return path;
  }

  std::string folder_;
  std::optional<ScratchHome> home_;
};
