#include "platform/settings/profile_index.h"

#include <utility>

#include "platform/settings/profile_line.h"

namespace platform {

size_t ProfileIndex::ValueHash(uint32_t section, std::string_view key) {
  return ProfileNameHash(key) ^ size_t(section) * 0x9E3779B9u;
}

auto ProfileIndex::IsSection(std::string_view name) const {
  return [this, name](uint32_t n) { return ProfileNamesEqual(Text(sections_[n]), name); };
}

auto ProfileIndex::IsValue(uint32_t section, std::string_view key) const {
  return [this, section, key](uint32_t n) {
    return values_[n].section == section && ProfileNamesEqual(Text(values_[n].key), key);
  };
}

auto ProfileIndex::SectionHashOf() const {
  return [this](uint32_t n) { return ProfileNameHash(Text(sections_[n])); };
}

auto ProfileIndex::ValueHashOf() const {
  return [this](uint32_t n) { return ValueHash(values_[n].section, Text(values_[n].key)); };
}

ProfileIndex::ProfileIndex(std::string text) : text_(std::move(text)) {
  // Room for every section and key at once, by a count of the lines that
  // may hold them (blanks before '[' aside), so that nothing grows step by
  // step.
  size_t lines = 0, sectionLines = 0;
  ProfileForEachLine(text_, [&](std::string_view line) {
    ++lines;
    if (!line.empty() && line[0] == '[') ++sectionLines;
  });
  sections_.reserve(sectionLines);
  sectionIndex_.Reserve(sectionLines, SectionHashOf());
  values_.reserve(lines - sectionLines);
  valueIndex_.Reserve(lines - sectionLines, ValueHashOf());

  std::optional<uint32_t> section;  // the section the lines are in, if any
  ProfileForEachLine(text_, [&](std::string_view line) {
    const ProfileLine read = ProfileReadLine(line);
    if (read.kind == ProfileLine::kSection) {
      section.reset();
      if (read.section) section = AddSection(*read.section);
    } else if (read.kind == ProfileLine::kKey && section) {
      AddValue(*section, read.key, read.value);
    }
  });
}

std::optional<std::string> ProfileIndex::Find(std::string_view section, std::string_view key) const {
  const uint32_t number = sectionIndex_.Find(ProfileNameHash(section), IsSection(section));
  if (number == NumberIndex::kNone) return std::nullopt;
  const uint32_t value = valueIndex_.Find(ValueHash(number, key), IsValue(number, key));
  if (value == NumberIndex::kNone) return std::nullopt;
  return std::string(Text(values_[value].value));
}

uint32_t ProfileIndex::AddSection(std::string_view name) {
  const size_t hash = ProfileNameHash(name);
  const uint32_t found = sectionIndex_.Find(hash, IsSection(name));
  if (found != NumberIndex::kNone) return found;
  const uint32_t number = uint32_t(sections_.size());
  sections_.push_back(SpanOf(name));
  sectionIndex_.Add(hash, number, SectionHashOf());
  return number;
}

void ProfileIndex::AddValue(uint32_t section, std::string_view key, std::string_view value) {
  const size_t hash = ValueHash(section, key);
  if (valueIndex_.Find(hash, IsValue(section, key)) != NumberIndex::kNone) return;
  const uint32_t number = uint32_t(values_.size());
  values_.push_back(Value{section, SpanOf(key), SpanOf(value)});
  valueIndex_.Add(hash, number, ValueHashOf());
}

}  // namespace platform
