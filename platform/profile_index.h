// An INI file read once: the value of each key of each section, looked up
// without reading the file again. A key's value is the one the first line
// setting the key gives, in any section of the name (a name may head more
// than one section); names compare as the reader compares them (see
// profile_line.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/number_index.h"

namespace platform {

class ProfileIndex {
 public:
  explicit ProfileIndex(std::string_view text);

  // The key's value in the section, or nothing when either is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

 private:
  struct Value {
    uint32_t section;  // the section's number: its name is not repeated for each key
    std::string foldedKey;
    std::string value;
  };

  static size_t SectionHash(std::string_view foldedName);
  static size_t ValueHash(uint32_t section, std::string_view foldedKey);
  // Predicates for the indexes: whether a number is that of the section or
  // of the section's key.
  auto IsSection(std::string_view foldedName) const;
  auto IsValue(uint32_t section, std::string_view foldedKey) const;
  // The hash of a section or a value by its number.
  auto SectionHashOf() const;
  auto ValueHashOf() const;
  // The section's number, the section added when it is new.
  uint32_t AddSection(std::string foldedName);
  // Adds the value unless the section has the key already.
  void AddValue(uint32_t section, std::string foldedKey, std::string_view value);

  std::vector<std::string> sections_;  // folded names, by number
  NumberIndex sectionIndex_;
  std::vector<Value> values_;
  NumberIndex valueIndex_;
};

}  // namespace platform
