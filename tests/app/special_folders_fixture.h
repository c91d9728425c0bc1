// Special-folder tests: a scratch tree that stands for the launcher's
// folder, the user's home and both key stores, with the environment put
// back and the kept folders forgotten after every test.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/files/vi_library/vi_library_fixture.h"
#include "tests/support/scratch_home.h"
#include "zr/app.h"
#include "zr/special_folders.h"

class SpecialFoldersTest : public LibTest {
 protected:
  void SetUp() override {
    LibTest::SetUp();
    home_.emplace(root_);
    SetEnv("VXIPNPPATH", std::nullopt);
    for (const char *folder : {"home/Docs", "home/.config", "machine", "full/corelib", "runtime/engine/corelib"})
      std::filesystem::create_directories(Native(folder));
    Write("home/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n");
  }
  void TearDown() override {
    EXPECT_EQ(DisposeSpecialDirs(), kErrNone);
    CloseEngineResources();  // a test's own token names
    home_.reset();
    LibTest::TearDown();
  }

  void SetEnv(const std::string &name, const std::optional<std::string> &value) { home_->Set(name, value); }

  static bool IsNotAPath(Path p) { return FIsAPathOrNotAPath(p) && !FIsAPath(p); }

  // A path to an entry of the scratch tree that the caller owns.
  Path Own(const std::string &name) { return ParsePath(Native(name)); }

  // A value of the machine store, created with its key; the bytes as given.
  static void PutMachineValue(const char *key, const char *name, uint32_t type, const std::string &bytes) {
    platform::RegKey k = 0;
    ASSERT_EQ(platform::RegCreateKey(platform::kRegLocalMachine, key, platform::kKeyAllAccess, &k), platform::kRegOk);
    ASSERT_EQ(platform::RegSetValue(k, name, type, bytes.data(), uint32_t(bytes.size())), platform::kRegOk);
    platform::RegCloseKey(k);
  }
  static void PutMachineText(const char *key, const char *name, const std::string &text) {
    PutMachineValue(key, name, platform::kRegSz, std::string(text.c_str(), text.size() + 1));
  }

  // The folder of the kind as text relative to the scratch tree ("" when
  // it lies outside), with the result in *err.
  std::string KindText(int32 kind, MgErr *err) {
    PathHolder out(FEmptyPath(nullptr));
    *err = FGetSpecialDir(kind, out.get());
    return TextOf(out.get());
  }
  std::string TextOf(Path p) {
    char text[2048];
    FPathToCText(p, text, sizeof text);
    const std::string whole = text;
    return whole.compare(0, root_.size() + 1, root_ + "/") == 0 ? whole.substr(root_.size() + 1) : whole;
  }

  std::optional<ScratchHome> home_;
};
