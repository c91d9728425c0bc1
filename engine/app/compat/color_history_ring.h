// A small ring of recently used colours with optional names, for the
// colour menu. At most `capacity` entries are kept; adding to a full ring
// drops the oldest. A unique ring holds each colour once (adding one again
// moves it to the newest place) and never holds transparent. The value
// kColorRingEmpty marks an empty slot and is never stored.
#pragma once

#include "zr/types.h"

constexpr uInt32 kColorRingEmpty = 0x01000002;
constexpr uInt32 kColorTransparent = 0x01000000;

class ColorHistoryRing {
 public:
  // When an array cannot be allocated the ring has capacity 0 and every
  // operation does nothing.
  ColorHistoryRing(int32 capacity, bool unique);
  ~ColorHistoryRing();
  ColorHistoryRing(const ColorHistoryRing &) = delete;
  ColorHistoryRing &operator=(const ColorHistoryRing &) = delete;

  // A name, when given, is copied.
  void Add(uInt32 color, ConstPStr name);
  // Entry index (0 the oldest): 1 with the colour and a copy of its name
  // (empty when it has none) written where asked; 0, nothing written, when
  // there is no such entry.
  int32 Get(int32 index, uInt32 *color, PStr name) const;
  // Removes entry index; an index not below the entry count does nothing.
  void Remove(int32 index);

  int32 Capacity() const { return capacity_; }
  int32 Count() const;

 private:
  int32 Position(int32 index) const;
  void FreeName(int32 position);

  int32 capacity_;
  int32 unique_;
  int32 oldest_ = -1;
  int32 newest_ = -1;
  uInt32 *colors_ = nullptr;
  PStr *names_ = nullptr;
};
