// Environment variables a test sets or removes for its own run: each is
// given back its earlier value (or removed again) when the test restores
// them, newest first, so that a variable set twice ends as it began.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

class EnvOverrides {
 public:
  EnvOverrides() = default;
  EnvOverrides(const EnvOverrides &) = delete;
  EnvOverrides &operator=(const EnvOverrides &) = delete;
  ~EnvOverrides() { Restore(); }

  // Sets the variable to the value; without a value it is removed.
  void Set(const std::string &name, const std::optional<std::string> &value) {
    const char *old = getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    Put(name, value);
  }
  void Restore() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) Put(it->first, it->second);
    saved_.clear();
  }

 private:
  static void Put(const std::string &name, const std::optional<std::string> &value) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};
