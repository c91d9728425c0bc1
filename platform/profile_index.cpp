#include "platform/profile_index.h"

#include <functional>

#include "platform/profile_line.h"

namespace platform {

size_t ProfileIndex::SectionHash(std::string_view foldedName) { return std::hash<std::string_view>()(foldedName); }

size_t ProfileIndex::ValueHash(uint32_t section, std::string_view foldedKey) {
  return std::hash<std::string_view>()(foldedKey) ^ size_t(section) * 0x9E3779B9u;
}

auto ProfileIndex::IsSection(std::string_view foldedName) const {
  return [this, foldedName](uint32_t n) { return sections_[n] == foldedName; };
}

auto ProfileIndex::IsValue(uint32_t section, std::string_view foldedKey) const {
  return [this, section, foldedKey](uint32_t n) {
    return values_[n].section == section && values_[n].foldedKey == foldedKey;
  };
}

void ProfileIndex::ReserveSectionIndex(size_t count) {
  sectionIndex_.Reserve(count, [this](uint32_t n) { return SectionHash(sections_[n]); });
}

void ProfileIndex::ReserveValueIndex(size_t count) {
  valueIndex_.Reserve(count, [this](uint32_t n) { return ValueHash(values_[n].section, values_[n].foldedKey); });
}

ProfileIndex::ProfileIndex(std::string_view text) {
  // Room for every section and key at once, by a count of the lines that
  // may hold them (blanks before '[' aside), so that nothing grows step by
  // step.
  size_t lines = 0, sectionLines = 0;
  ProfileForEachLine(text, [&](std::string_view line) {
    ++lines;
    if (!line.empty() && line[0] == '[') ++sectionLines;
  });
  sections_.reserve(sectionLines);
  ReserveSectionIndex(sectionLines);
  values_.reserve(lines - sectionLines);
  ReserveValueIndex(lines - sectionLines);

  std::optional<uint32_t> section;  // the section the lines are in, if any
  ProfileForEachLine(text, [&](std::string_view line) {
    const ProfileLine read = ProfileReadLine(line);
    if (read.kind == ProfileLine::kSection) {
      section.reset();
      if (read.section) section = AddSection(ProfileFoldedName(*read.section));
    } else if (read.kind == ProfileLine::kKey && section) {
      AddValue(*section, ProfileFoldedName(read.key), read.value);
    }
  });
}

std::optional<std::string> ProfileIndex::Find(std::string_view section, std::string_view key) const {
  const std::string foldedSection = ProfileFoldedName(section);
  const uint32_t number = sectionIndex_.Find(SectionHash(foldedSection), IsSection(foldedSection));
  if (number == NumberIndex::kNone) return std::nullopt;
  const std::string foldedKey = ProfileFoldedName(key);
  const uint32_t value = valueIndex_.Find(ValueHash(number, foldedKey), IsValue(number, foldedKey));
  if (value == NumberIndex::kNone) return std::nullopt;
  return values_[value].value;
}

uint32_t ProfileIndex::AddSection(std::string foldedName) {
  ReserveSectionIndex(sections_.size() + 1);
  uint32_t &slot = sectionIndex_.Slot(SectionHash(foldedName), IsSection(foldedName));
  if (slot == NumberIndex::kNone) {
    slot = uint32_t(sections_.size());
    sections_.push_back(std::move(foldedName));
  }
  return slot;
}

void ProfileIndex::AddValue(uint32_t section, std::string foldedKey, std::string_view value) {
  ReserveValueIndex(values_.size() + 1);
  uint32_t &slot = valueIndex_.Slot(ValueHash(section, foldedKey), IsValue(section, foldedKey));
  if (slot != NumberIndex::kNone) return;
  slot = uint32_t(values_.size());
  values_.push_back(Value{section, std::move(foldedKey), std::string(value)});
}

}  // namespace platform
