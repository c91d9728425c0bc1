#include "platform/profile_index.h"

#include <cstring>

#include "platform/profile_line.h"

namespace platform {

ProfileIndex::ProfileIndex(std::string_view text) {
  // Room for every section and key at once, by a count of the lines that
  // may hold them (blanks before '[' aside), so that the maps do not grow
  // step by step.
  size_t lines = 0, sectionLines = 0;
  ProfileForEachLine(text, [&](std::string_view line) {
    ++lines;
    if (!line.empty() && line[0] == '[') ++sectionLines;
  });
  sections_.reserve(sectionLines);
  values_.reserve(lines - sectionLines);
  std::optional<uint32_t> section;  // the section the lines are in, if any
  ProfileForEachLine(text, [&](std::string_view line) {
    const ProfileLine read = ProfileReadLine(line);
    if (read.kind == ProfileLine::kSection) {
      section.reset();
      if (read.section) {
        const uint32_t next = uint32_t(sections_.size());
        section = sections_.try_emplace(ProfileFoldedName(*read.section), next).first->second;
      }
    } else if (read.kind == ProfileLine::kKey && section) {
      values_.try_emplace(Slot(*section, ProfileFoldedName(read.key)), read.value);
    }
  });
}

std::optional<std::string> ProfileIndex::Find(std::string_view section, std::string_view key) const {
  const auto number = sections_.find(ProfileFoldedName(section));
  if (number == sections_.end()) return std::nullopt;
  const auto value = values_.find(Slot(number->second, ProfileFoldedName(key)));
  if (value == values_.end()) return std::nullopt;
  return value->second;
}

std::string ProfileIndex::Slot(uint32_t section, std::string_view foldedKey) {
  std::string slot(sizeof section, '\0');
  memcpy(slot.data(), &section, sizeof section);
  slot += foldedKey;
  return slot;
}

}  // namespace platform
