// Points both key stores, the home folder and the XDG folders at a fresh
// temporary folder for each test, and puts the environment back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/env_overrides.h"

// The bytes of a literal, embedded NULs included, without the literal's own
// terminator.
template <size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempFolder();
    ASSERT_FALSE(root_.empty());
    SetEnv("HOME", root_ + "/home");
    SetEnv("XDG_CONFIG_HOME", root_ + "/config");
    SetEnv("ZR_MACHINE_REGISTRY_DIR", root_ + "/machine");
    SetEnv("XDG_DATA_HOME", std::nullopt);
    SetEnv("XDG_DATA_DIRS", std::nullopt);
    SetEnv("LANG", "en_US.UTF-8");
  }
  void TearDown() override {
    env_.Restore();
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(root_, ignored);
  }

  void SetEnv(const std::string &name, const std::optional<std::string> &value) { env_.Set(name, value); }

  std::string UserStoreFile() const { return root_ + "/config/zr/registry"; }
  std::string MachineStoreFile() const { return root_ + "/machine/registry"; }

  // Sets a text value (with its NUL), creating the key.
  static void PutText(platform::RegKey root, const char *path, const char *name, const std::string &text) {
    platform::RegKey key = 0;
    ASSERT_EQ(platform::RegCreateKey(root, path, platform::kKeyAllAccess, &key), platform::kRegOk);
    ASSERT_EQ(platform::RegSetValue(key, name, platform::kRegSz, text.c_str(), uint32_t(text.size() + 1)),
              platform::kRegOk);
    platform::RegCloseKey(key);
  }

  // The text of a value without its NUL, or the error.
  static std::string GetText(platform::RegKey root, const char *path, const char *name, int32_t *result = nullptr) {
    platform::RegKey key = 0;
    int32_t r = platform::RegOpenKey(root, path, platform::kKeyRead, &key);
    std::string text;
    if (r == platform::kRegOk) {
      char buffer[1024];
      uint32_t size = sizeof buffer;
      r = platform::RegQueryValue(key, name, nullptr, buffer, &size);
      if (r == platform::kRegOk) text.assign(buffer, size && buffer[size - 1] == '\0' ? size - 1 : size);
      platform::RegCloseKey(key);
    }
    if (result) *result = r;
    return text;
  }

  std::string root_;

 private:
  EnvOverrides env_;
};
