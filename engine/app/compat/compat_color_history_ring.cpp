// The colour ring keeps its entries in two arrays of `capacity` slots,
// the colours and the name pointers. oldest_ and newest_ are the slots of
// the first and last entry (-1 both when empty); entries run from oldest_
// to newest_ with wrap-around, so entry i lies at oldest_ + i, less the
// capacity once it passes the end. Removing an entry moves every later one
// down a place and frees the last slot.
#include "app/compat/color_history_ring.h"

#include <cstring>

#include "zr/memory.h"

ColorHistoryRing::ColorHistoryRing(int32 capacity, bool unique)
    : capacity_(capacity > 0 ? capacity : 0), unique_(unique) {
  if (capacity_ == 0) return;
  colors_ = reinterpret_cast<uInt32 *>(DSNewPtr(sizeof(uInt32) * size_t(capacity_)));
  names_ = reinterpret_cast<PStr *>(DSNewPClr(sizeof(PStr) * size_t(capacity_)));
  if (!colors_ || !names_) {
    DSDisposePtr(reinterpret_cast<UPtr>(colors_));
    DSDisposePtr(reinterpret_cast<UPtr>(names_));
    colors_ = nullptr;
    names_ = nullptr;
    capacity_ = 0;
    return;
  }
  for (int32 i = 0; i < capacity_; ++i) colors_[i] = kColorRingEmpty;
}

ColorHistoryRing::~ColorHistoryRing() {
  for (int32 i = 0; i < capacity_; ++i) FreeName(i);
  DSDisposePtr(reinterpret_cast<UPtr>(colors_));
  DSDisposePtr(reinterpret_cast<UPtr>(names_));
}

int32 ColorHistoryRing::Count() const {
  if (oldest_ < 0) return 0;
  return (newest_ >= oldest_ ? newest_ - oldest_ : newest_ - oldest_ + capacity_) + 1;
}

int32 ColorHistoryRing::Position(int32 index) const {
  const int32 position = index + oldest_;
  return position >= capacity_ ? position - capacity_ : position;
}

void ColorHistoryRing::FreeName(int32 position) {
  DSDisposePtr(names_[position]);
  names_[position] = nullptr;
}

void ColorHistoryRing::Add(uInt32 color, ConstPStr name) {
  if (capacity_ == 0 || color == kColorRingEmpty || (unique_ && color == kColorTransparent)) return;
  if (unique_) {
    uInt32 held = 0;
    for (int32 i = 0; Get(i, &held, nullptr);) {
      if (held == color)
        Remove(i);
      else
        ++i;
    }
  }
  if (oldest_ < 0) {
    oldest_ = newest_ = 0;
  } else {
    newest_ = (newest_ + 1) % capacity_;
    if (newest_ == oldest_) {  // full: the oldest entry goes
      FreeName(oldest_);
      oldest_ = (oldest_ + 1) % capacity_;
    }
  }
  colors_[newest_] = color;
  FreeName(newest_);
  if (name) {
    // Without memory for the copy the entry simply has no name.
    names_[newest_] = DSNewPtr(size_t(name[0]) + 1);
    if (names_[newest_]) std::memcpy(names_[newest_], name, size_t(name[0]) + 1);
  }
}

int32 ColorHistoryRing::Get(int32 index, uInt32 *color, PStr name) const {
  if (oldest_ < 0 || index < 0 || index >= Count()) return 0;
  const int32 position = Position(index);
  if (colors_[position] == kColorRingEmpty) return 0;
  if (color) *color = colors_[position];
  if (name) {
    const ConstPStr held = names_[position];
    if (held)
      std::memcpy(name, held, size_t(held[0]) + 1);
    else
      name[0] = 0;
  }
  return 1;
}

void ColorHistoryRing::Remove(int32 index) {
  const int32 count = Count();
  if (index < 0 || index >= count) return;
  FreeName(Position(index));
  for (int32 i = index; i + 1 < count; ++i) {
    colors_[Position(i)] = colors_[Position(i + 1)];
    names_[Position(i)] = names_[Position(i + 1)];
  }
  const int32 last = Position(count - 1);
  colors_[last] = kColorRingEmpty;
  names_[last] = nullptr;
  if (oldest_ == newest_) {
    oldest_ = newest_ = -1;
  } else {
    newest_ = newest_ == 0 ? capacity_ - 1 : newest_ - 1;
  }
}
