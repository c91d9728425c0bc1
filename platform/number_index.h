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
      if (number != kNone) slots_[FreePosition(hashOf(number))] = number;
  }

  // Adds the number of a thing of that hash that the index does not hold
  // yet; hashOf as for Reserve.
  template <typename HashOf>
  void Add(size_t hash, uint32_t number, HashOf hashOf) {
    Reserve(count_ + 1, hashOf);
    slots_[FreePosition(hash)] = number;
    ++count_;
  }

  // The number of a thing of that hash for which same(number) is true, or
  // kNone.
  template <typename Same>
  uint32_t Find(size_t hash, Same same) const {
    if (slots_.empty()) return kNone;
    for (size_t at = First(hash);; at = Next(at)) {
      const uint32_t number = slots_[at];
      if (number == kNone || same(number)) return number;
    }
  }

  // Gives the index's memory back; it holds nothing then.
  void Release() {
    std::vector<uint32_t>().swap(slots_);
    count_ = 0;
  }

 private:
  static constexpr size_t kSmallest = 16;

  // Where probing for the hash starts: the hash mixed, so that its high
  // bits count too in the low bits used.
  size_t First(size_t hash) const {
    uint32_t mixed = uint32_t(hash);
    mixed ^= mixed >> 16;
    mixed *= 0x85EBCA6Bu;
    mixed ^= mixed >> 13;
    return mixed & (slots_.size() - 1);
  }
  size_t Next(size_t at) const { return (at + 1) & (slots_.size() - 1); }
  size_t FreePosition(size_t hash) const {
    size_t at = First(hash);
    while (slots_[at] != kNone) at = Next(at);
    return at;
  }

  std::vector<uint32_t> slots_;  // a power of two of them
  size_t count_ = 0;
};

}  // namespace platform
