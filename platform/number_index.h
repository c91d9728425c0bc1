// An index by hash of things a container keeps in a vector or a deque,
// where a thing's number is its place: open addressing over the numbers,
// at most half of the slots in use. Looking a thing up touches one slot
// and the thing it names, most of the time; growing the index moves no
// thing, and the whole index is one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class NumberIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;  // a free slot; no thing has this number

  // Makes room for `count` numbers in all; hashOf(number) gives the hash of
  // each number held, to place it again.
  template <typename HashOf>
  void Reserve(size_t count, HashOf hashOf) {
    if (count * 2 <= slots_.size()) return;
    size_t size = slots_.empty() ? kSmallest : slots_.size() * 2;
    while (size < count * 2) size *= 2;
    std::vector<uint32_t> held(size, kNone);
    held.swap(slots_);
    for (const uint32_t number : held)
      if (number != kNone) Slot(hashOf(number), [](uint32_t) { return false; }) = number;
  }

  // The slot holding the number of a thing of that hash for which
  // same(number) is true, or else the free slot where such a number goes:
  // Reserve room for it first.
  template <typename Same>
  uint32_t &Slot(size_t hash, Same same) {
    return slots_[Position(hash, same)];
  }

  // The number of a thing of that hash for which same(number) is true, or
  // kNone.
  template <typename Same>
  uint32_t Find(size_t hash, Same same) const {
    return slots_.empty() ? kNone : slots_[Position(hash, same)];
  }

  // Gives the index's memory back; it holds nothing then.
  void Release() { std::vector<uint32_t>().swap(slots_); }

 private:
  static constexpr size_t kSmallest = 16;

  template <typename Same>
  size_t Position(size_t hash, Same same) const {
    // Mixes the hash, so that its high bits count too in the low bits used.
    uint32_t mixed = uint32_t(hash);
    mixed ^= mixed >> 16;
    mixed *= 0x85EBCA6Bu;
    mixed ^= mixed >> 13;
    const size_t mask = slots_.size() - 1;
    size_t at = mixed & mask;
    while (slots_[at] != kNone && !same(slots_[at])) at = (at + 1) & mask;
    return at;
  }

  std::vector<uint32_t> slots_;  // a power of two of them
};

}  // namespace platform
