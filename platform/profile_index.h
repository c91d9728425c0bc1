// An INI file read once: the value of each key of each section, looked up
// without reading the file again. A key's value is the one the first line
// setting the key gives, in any section of the name (a name may head more
// than one section); names compare as the reader compares them (see
// profile_line.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

class ProfileIndex {
 public:
  explicit ProfileIndex(std::string_view text);

  // The key's value in the section, or nothing when either is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

 private:
  // A section's number and a key's folded name; the number stands for the
  // section's name, which a section with many keys would repeat.
  static std::string Slot(uint32_t section, std::string_view foldedKey);

  std::unordered_map<std::string, uint32_t> sections_;  // by folded name
  std::unordered_map<std::string, std::string> values_;  // by Slot
};

}  // namespace platform
