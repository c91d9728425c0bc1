// The hash of an open file's (type, id) keys to their reference entries.
// Linear probing over a power-of-two table at most half full: a key's run
// of slots from its home always ends at a free slot, and removal shifts
// the run back over the hole so that no tombstones are needed.
#include <new>

#include "files/resources/rsrc_internal.h"

namespace {
constexpr uInt32 kMinCapacity = 16;
// Beyond this many keys the table is not made (no map read from a file
// that a 32-bit process can hold comes near it).
constexpr int32 kMaxKeys = 1 << 24;
}  // namespace

uInt32 RsrcIndex::Home(uInt32 type, int32 id) const {
  // Types differ in any of their four bytes and ids mostly in their low
  // bits: the finaliser of MurmurHash3 spreads both over the bits kept.
  uInt32 x = type ^ uInt32(id) * 0x9E3779B1u;
  x ^= x >> 16;
  x *= 0x85EBCA6Bu;
  x ^= x >> 13;
  x *= 0xC2B2AE35u;
  x ^= x >> 16;
  return x & mask_;
}

bool RsrcIndex::Allocate(uInt32 capacity) {
  Slot *slots = new (std::nothrow) Slot[capacity]();
  if (!slots) return false;
  delete[] slots_;
  slots_ = slots;
  mask_ = capacity - 1;
  count_ = 0;
  return true;
}

bool RsrcIndex::Build(int32 count) {
  if (count < 0 || count > kMaxKeys) {
    Drop();
    return false;
  }
  uInt32 capacity = kMinCapacity;
  while (capacity < 2 * uInt32(count)) capacity *= 2;
  if (!Allocate(capacity)) {
    Drop();
    return false;
  }
  return true;
}

void RsrcIndex::Drop() {
  delete[] slots_;
  slots_ = nullptr;
  mask_ = 0;
  count_ = 0;
}

void RsrcIndex::Clear() {
  if (!slots_) return;
  for (uInt32 i = 0; i <= mask_; ++i) slots_[i] = Slot();
  count_ = 0;
}

int32 RsrcIndex::Find(uInt32 type, int32 id) const {
  for (uInt32 i = Home(type, id);; i = (i + 1) & mask_) {
    const Slot &slot = slots_[i];
    if (slot.entry == 0) return -1;
    if (slot.type == type && slot.id == id) return slot.entry;
  }
}

void RsrcIndex::Place(const Slot &slot) {
  uInt32 i = Home(slot.type, slot.id);
  while (slots_[i].entry != 0) i = (i + 1) & mask_;
  slots_[i] = slot;
  ++count_;
}

void RsrcIndex::Insert(uInt32 type, int32 id, int32 entry) {
  if (!slots_) return;
  if (2 * uInt32(count_ + 1) > mask_ + 1) {
    // Twice the room, the keys placed again.
    Slot *old = slots_;
    const uInt32 oldCapacity = mask_ + 1;
    slots_ = nullptr;
    if (oldCapacity > uInt32(kMaxKeys) || !Allocate(2 * oldCapacity)) {
      delete[] old;
      Drop();
      return;
    }
    for (uInt32 i = 0; i < oldCapacity; ++i)
      if (old[i].entry != 0) Place(old[i]);
    delete[] old;
  }
  Place(Slot{type, id, entry});
}

void RsrcIndex::Erase(uInt32 type, int32 id) {
  if (!slots_) return;
  uInt32 hole = Home(type, id);
  while (slots_[hole].entry != 0 && !(slots_[hole].type == type && slots_[hole].id == id)) hole = (hole + 1) & mask_;
  if (slots_[hole].entry == 0) return;
  --count_;
  // Each later key of the run whose home is not between the hole and its
  // slot moves into the hole, which moves to where the key was.
  for (uInt32 next = (hole + 1) & mask_; slots_[next].entry != 0; next = (next + 1) & mask_) {
    const uInt32 fromHome = (next - Home(slots_[next].type, slots_[next].id)) & mask_;
    if (fromHome >= ((next - hole) & mask_)) {
      slots_[hole] = slots_[next];
      hole = next;
    }
  }
  slots_[hole] = Slot();
}

void RsrcIndex::Moved(int32 from, int32 by) {
  if (!slots_) return;
  for (uInt32 i = 0; i <= mask_; ++i)
    if (slots_[i].entry != 0 && slots_[i].entry >= from) slots_[i].entry += by;
}
