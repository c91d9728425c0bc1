// An INI file read once: the value of each key of each section, looked up
// without reading the file again. A key's value is the one the first line
// setting the key gives, in any section of the name (a name may head more
// than one section); names compare as the reader compares them (see
// profile_line.h).
//
// The index keeps the file's text and points into it: each key line costs
// three words (a hash of its section's name and its key, where the line
// starts and where its section's line starts), not copies of its names and
// value, so that a large file's index is small beside the text. The lines
// are sorted by hash, those of one hash in the order of the file, and a key
// is found by a binary search: the first of its lines whose names are the
// ones asked for is the first in the file. Building the index reads the
// text once and sorts by passes that read and write memory in order (see
// profile_index.cpp), so that its cost per key stays the same for a file
// far larger than the processor's caches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ProfileIndex {
 public:
  // Indexes the text, which the index keeps.
  explicit ProfileIndex(std::string text);

  // The key's value in the section, or nothing when either is missing.
  std::optional<std::string> Find(std::string_view section, std::string_view key) const;

 private:
  // A line that sets a key in a section.
  struct KeyLine {
    uint32_t hash;     // of the section's name and the key (KeyHash)
    uint32_t line;     // where the line starts in the text
    uint32_t section;  // where the line of its section starts
  };

  static uint32_t KeyHash(uint32_t sectionHash, uint32_t keyHash);
  // The line that starts there, without its line feed.
  std::string_view LineAt(uint32_t at) const;
  // Orders the lines by hash, keeping the order of lines of one hash.
  static void SortByHash(std::vector<KeyLine> *lines);

  std::string text_;
  std::vector<KeyLine> lines_;  // by hash
};

}  // namespace platform
