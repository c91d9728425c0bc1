// Slots named by handles of a slot index (1 to 65535, low 16 bits) and the
// slot's generation (1 to 32767, bits 16 to 30). A freed slot's next
// occupant gets the next generation, so an old handle no longer matches
// and is refused before anything the slot holds is read; handles that
// were never given out (0, index 0, generation 0 or past 32767) are
// refused the same way.
//
// Slots come in blocks that are made when needed and never freed, so a
// slot's handle can be read without a lock. Taking, naming and giving back
// slots is done under the owner's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

namespace platform {

// Slot: a record with `std::atomic<uint32_t> handle` (0 when free, stored
// last when the slot is filled and first when it is emptied) and
// `uint32_t generation`.
template <typename Slot>
class GenerationSlots {
 public:
  // Under the owner's lock: the index of a slot that exists, or 0 when none
  // is left.
  uint32_t Take() {
    if (!freeSlots_.empty()) {
      const uint32_t index = freeSlots_.back();
      freeSlots_.pop_back();
      return index;
    }
    if (nextUnused_ > kIndexMask) return 0;
    const uint32_t index = nextUnused_;
    if (!blocks_[index / kBlockSize].load(std::memory_order_relaxed)) {
      // The free list can hold every slot made, so giving a slot back never
      // allocates (nor fails) under the owner's lock.
      try {
        freeSlots_.reserve(size_t(index / kBlockSize + 1) * kBlockSize);
      } catch (const std::bad_alloc &) {
        return 0;
      }
      Slot *block = new (std::nothrow) Slot[kBlockSize];
      if (!block) return 0;
      blocks_[index / kBlockSize].store(block, std::memory_order_release);
    }
    ++nextUnused_;
    return index;
  }

  // Under the owner's lock: the handle for the slot's next occupant. The
  // caller stores it in the slot once the occupant is in place.
  uint32_t NextHandle(uint32_t index) {
    Slot &slot = *At(index);
    slot.generation = slot.generation % kMaxGeneration + 1;
    return slot.generation << kGenerationShift | index;
  }

  // Under the owner's lock: the slot of a handle whose slot was emptied
  // can be taken again (room for it was made with its block).
  void Give(uint32_t handle) { freeSlots_.push_back(handle & kIndexMask); }

  [[gnu::always_inline]] Slot *At(uint32_t index) const {
    Slot *block = blocks_[index / kBlockSize].load(std::memory_order_acquire);
    return block ? &block[index % kBlockSize] : nullptr;
  }

  // The slot of a live handle, or null. Takes no lock.
  [[gnu::always_inline]] Slot *Live(uint32_t handle) const {
    const uint32_t index = handle & kIndexMask;
    const uint32_t generation = handle >> kGenerationShift;
    if (index == 0 || generation == 0 || generation > kMaxGeneration) return nullptr;
    Slot *slot = At(index);
    return slot && slot->handle.load(std::memory_order_acquire) == handle ? slot : nullptr;
  }

  // Indexes below this one have been taken at some time.
  uint32_t End() const { return nextUnused_; }

 private:
  static constexpr uint32_t kBlockSize = 256;
  static constexpr uint32_t kBlockCount = 256;  // slot 0 of block 0 is never used
  static constexpr uint32_t kIndexMask = 0xFFFF;
  static constexpr uint32_t kGenerationShift = 16;
  static constexpr uint32_t kMaxGeneration = 0x7FFF;

  std::atomic<Slot *> blocks_[kBlockCount] = {};
  std::vector<uint32_t> freeSlots_;
  uint32_t nextUnused_ = 1;
};
}  // namespace platform
