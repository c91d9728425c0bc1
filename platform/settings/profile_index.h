// An INI file read once: the value of each key of each section, looked up
// without reading the file again. A key's value is the one the first line
// setting the key gives, in any section of the name (a name may head more
// than one section); names compare as the reader compares them (see
// profile_line.h).
//
// The index keeps the file's text and points into it: a section or key
// costs a few words, not copies of its name and value, so that a large
// file's index is small beside the text.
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
  // Indexes the text, which the index keeps.
  explicit ProfileIndex(std::string text);

  // The key's value in the section, or nothing when either is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

 private:
  // A name or a value: where it lies in the text.
  struct Span {
    uint32_t at;
    uint32_t size;
  };
  struct Value {
    uint32_t section;  // the section's number: its name is not repeated for each key
    Span key;
    Span value;
  };

  std::string_view Text(Span span) const { return std::string_view(text_).substr(span.at, span.size); }
  // part lies in the text; an empty one may point anywhere.
  Span SpanOf(std::string_view part) const {
    return part.empty() ? Span{0, 0} : Span{uint32_t(part.data() - text_.data()), uint32_t(part.size())};
  }
  static size_t ValueHash(uint32_t section, std::string_view key);
  // Predicates for the indexes: whether a number is that of the section or
  // of the section's key.
  auto IsSection(std::string_view name) const;
  auto IsValue(uint32_t section, std::string_view key) const;
  // The hash of a section or a value by its number.
  auto SectionHashOf() const;
  auto ValueHashOf() const;
  // The section's number, the section added when it is new.
  uint32_t AddSection(std::string_view name);
  // Adds the value unless the section has the key already.
  void AddValue(uint32_t section, std::string_view key, std::string_view value);

  std::string text_;
  std::vector<Span> sections_;  // names, by number
  NumberIndex sectionIndex_;
  std::vector<Value> values_;
  NumberIndex valueIndex_;
};

}  // namespace platform
