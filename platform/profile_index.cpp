/*
 * Turns INI text into numbered lists of sections and values and answers lookups from them.
 * Construction counts the lines to reserve room, then reads each line, carrying the current
 * section from one line to the next. The lists own the strings; the hash indexes deal in numbers
 * into those lists and are handed lambdas that compare or hash the entry a number names. A lookup
 * finds the section's number first, because that number is part of what identifies a value.
 */
#include "platform/profile_index.h"

#include <functional>

#include "platform/profile_line.h"

namespace platform {

size_t ProfileIndex::SectionHash(std::string_view foldedName) { return std::hash<std::string_view>()(foldedName); }

size_t ProfileIndex::ValueHash(uint32_t section, std::string_view foldedKey) {
  // The section's number is mixed in so that one key name hashes differently in different
  // sections; section 0 leaves the key's hash as it is.
  return std::hash<std::string_view>()(foldedKey) ^ size_t(section) * 0x9E3779B9u;
}

auto ProfileIndex::IsSection(std::string_view foldedName) const {
  // The lambda holds a view, so the name must outlive the search it is used for.
  return [this, foldedName](uint32_t n) { return sections_[n] == foldedName; };
}

auto ProfileIndex::IsValue(uint32_t section, std::string_view foldedKey) const {
  return [this, section, foldedKey](uint32_t n) {
    return values_[n].section == section && values_[n].foldedKey == foldedKey;
  };
}

auto ProfileIndex::SectionHashOf() const {
  return [this](uint32_t n) { return SectionHash(sections_[n]); };
}

auto ProfileIndex::ValueHashOf() const {
  return [this](uint32_t n) { return ValueHash(values_[n].section, values_[n].foldedKey); };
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
  sectionIndex_.Reserve(sectionLines, SectionHashOf());
  values_.reserve(lines - sectionLines);
  valueIndex_.Reserve(lines - sectionLines, ValueHashOf());

  std::optional<uint32_t> section;  // the section the lines are in, if any
  ProfileForEachLine(text, [&](std::string_view line) {
    const ProfileLine read = ProfileReadLine(line);
    if (read.kind == ProfileLine::kSection) {
      // A section line without ']' leaves no section current, so the keys after it are dropped
      // rather than credited to the section before.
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
  const size_t hash = SectionHash(foldedName);
  const uint32_t found = sectionIndex_.Find(hash, IsSection(foldedName));
  if (found != NumberIndex::kNone) return found;
  const uint32_t number = uint32_t(sections_.size());
  sections_.push_back(std::move(foldedName));
  sectionIndex_.Add(hash, number, SectionHashOf());
  return number;
}

void ProfileIndex::AddValue(uint32_t section, std::string foldedKey, std::string_view value) {
  const size_t hash = ValueHash(section, foldedKey);
  // The first setting wins: after "k=1", a later "K=2" in the same section is ignored.
  if (valueIndex_.Find(hash, IsValue(section, foldedKey)) != NumberIndex::kNone) return;
  const uint32_t number = uint32_t(values_.size());
  // Stored before its number is indexed, as ValueHashOf reads values_ by that number.
  values_.push_back(Value{section, std::move(foldedKey), std::string(value)});
  valueIndex_.Add(hash, number, ValueHashOf());
}

}  // namespace platform
