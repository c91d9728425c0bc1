// The index is an array of key lines sorted by hash (see profile_index.h).
//
// A hash table built line by line writes each key to a random place of a
// table as large as the file's keys; once that table outgrows the
// processor's caches, every key waits for memory, and the cost per key of
// a large file grows with its size. Sorting instead reads and writes
// memory in order: a radix sort over the hash, 11 bits a pass from the
// lowest, counts the lines of each of the 2048 values of those bits, then
// moves each line once, to the place of its value. The counts and the
// ends of the 2048 runs being written stay in the caches; the lines are
// read and written in order. Each pass keeps the order of lines of equal
// bits, so after the three passes the lines of one hash are in the order
// of the file. A few lines are sorted by comparing them instead: the
// counts would cost more than the sort.
#include "platform/settings/profile_index.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/settings/profile_line.h"

namespace platform {
namespace {
constexpr unsigned kDigitBits = 11;
constexpr uint32_t kDigits = uint32_t(1) << kDigitBits;
// Fewer lines than this are sorted by comparing them.
constexpr size_t kRadixSortFrom = 256;
}  // namespace

uint32_t ProfileIndex::KeyHash(uint32_t sectionHash, uint32_t keyHash) {
  // The two hashes mixed so that every bit of each moves every bit of the
  // result, as the sort and the search take the result's bits as uniform.
  uint32_t hash = sectionHash ^ keyHash * 0x9E3779B9u;
  hash ^= hash >> 16;
  hash *= 0x85EBCA6Bu;
  hash ^= hash >> 13;
  hash *= 0xC2B2AE35u;
  hash ^= hash >> 16;
  return hash;
}

std::string_view ProfileIndex::LineAt(uint32_t at) const {
  const std::string_view rest = std::string_view(text_).substr(at);
  return rest.substr(0, rest.find('\n'));
}

void ProfileIndex::SortByHash(std::vector<KeyLine> *lines) {
  if (lines->size() < kRadixSortFrom) {
    std::stable_sort(lines->begin(), lines->end(), [](const KeyLine &a, const KeyLine &b) { return a.hash < b.hash; });
    return;
  }
  std::vector<KeyLine> moved(lines->size());
  for (unsigned shift = 0; shift < 32; shift += kDigitBits) {
    const auto digit = [shift](const KeyLine &line) { return (line.hash >> shift) & (kDigits - 1); };
    std::array<uint32_t, kDigits> next{};  // counts, then where the next line of each digit goes
    for (const KeyLine &line : *lines) ++next[digit(line)];
    uint32_t at = 0;
    for (uint32_t &place : next) at += std::exchange(place, at);
    for (const KeyLine &line : *lines) moved[next[digit(line)]++] = line;
    lines->swap(moved);
  }
}

ProfileIndex::ProfileIndex(std::string text) : text_(std::move(text)) {
  // Room for a key on every line at once, so that nothing grows step by
  // step; the room section lines leave is never touched.
  size_t lineCount = 0;
  ProfileForEachLine(text_, [&lineCount](std::string_view) { ++lineCount; });
  lines_.reserve(lineCount);

  std::optional<uint32_t> section;  // where the line of the section the lines are in starts, if any
  uint32_t sectionHash = 0;
  ProfileForEachLine(text_, [&](std::string_view line) {
    const ProfileLine read = ProfileReadLine(line);
    const uint32_t at = uint32_t(line.data() - text_.data());
    if (read.kind == ProfileLine::kSection) {
      section.reset();
      if (read.section) {
        section = at;
        sectionHash = uint32_t(ProfileNameHash(*read.section));
      }
    } else if (read.kind == ProfileLine::kKey && section) {
      lines_.push_back(KeyLine{KeyHash(sectionHash, uint32_t(ProfileNameHash(read.key))), at, *section});
    }
  });
  SortByHash(&lines_);
}

std::optional<std::string> ProfileIndex::Find(std::string_view section, std::string_view key) const {
  const uint32_t hash = KeyHash(uint32_t(ProfileNameHash(section)), uint32_t(ProfileNameHash(key)));
  auto at = std::lower_bound(lines_.begin(), lines_.end(), hash,
                             [](const KeyLine &line, uint32_t wanted) { return line.hash < wanted; });
  for (; at != lines_.end() && at->hash == hash; ++at) {
    const ProfileLine line = ProfileReadLine(LineAt(at->line));
    if (ProfileNamesEqual(line.key, key) && ProfileNamesEqual(*ProfileReadLine(LineAt(at->section)).section, section))
      return std::string(line.value);
  }
  return std::nullopt;
}

}  // namespace platform
