// A home of the test's own: while it lives, HOME, the XDG folders and the
// machine key store lie below a scratch folder, so that what the engine
// makes for the user (the documents folder and the data folder in it, the
// key stores, the debug logs) never lands in the real home or the
// machine's folders. The variables are given back when it ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/env_overrides.h"

class ScratchHome {
 public:
  // The home becomes folder + "/home" (made here), the machine key store
  // folder + "/machine".
  explicit ScratchHome(const std::string &folder) : home_(folder + "/home") {
    std::filesystem::create_directories(home_);
    env_.Set("HOME", home_);
    env_.Set("XDG_CONFIG_HOME", home_ + "/.config");
    env_.Set("XDG_DATA_HOME", home_ + "/.local/share");
    env_.Set("XDG_STATE_HOME", home_ + "/.local/state");
    env_.Set("XDG_CACHE_HOME", home_ + "/.cache");
    env_.Set("ZR_MACHINE_REGISTRY_DIR", folder + "/machine");
  }
  ScratchHome(const ScratchHome &) = delete;
  ScratchHome &operator=(const ScratchHome &) = delete;

  const std::string &Home() const { return home_; }
  // Sets one more variable for the test, given back with the others.
  void Set(const std::string &name, const std::optional<std::string> &value) { env_.Set(name, value); }

 private:
  std::string home_;
  EnvOverrides env_;
};
