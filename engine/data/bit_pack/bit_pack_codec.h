// The pieces of the bit-packed flatten shared between its files: the bit
// vector, the encoder and decoder of values, and the type handle.
#pragma once

#include <vector>

#include "zr/type_desc.h"

// A string of bits in 32-bit words, filled from each word's most
// significant bit down. It owns its words or wraps words it does not own.
// Reads and writes beyond its number of bits do nothing (reads give 0).
class BitVector {
 public:
  BitVector() = default;
  BitVector(uInt32 *words, int64_t bits) : words_(words), bits_(bits) {}
  BitVector(const BitVector &) = delete;
  BitVector &operator=(const BitVector &) = delete;
  ~BitVector();

  enum Order { kByteOrder, kValueOrder };
  int32 GetBit(int64_t i) const;
  // Byte order: source bit j is bit 7 - j mod 8 of byte j / 8. Value
  // order: bit position + i takes bit count - 1 - i of the source read as
  // a little-endian number.
  void PutBits(int64_t position, int64_t count, Order order, const uInt8 *source);
  int64_t GetBits(int64_t position, int64_t count, Order order, uInt8 *destination) const;
  // Owned vectors only: at least bits bits, the old ones kept, new ones 0.
  [[nodiscard]] MgErr Grow(int64_t bits);
  // Sets the number of bits, at most the room held.
  void SetBitCount(int64_t bits);
  int64_t BitCount() const { return bits_; }
  int64_t WordCount() const { return (bits_ + 31) / 32; }
  const uInt32 *Words() const { return words_; }

 private:
  void PutBit(int64_t i, bool on);

  uInt32 *words_ = nullptr;
  int64_t bits_ = 0;
  int64_t room_ = 0;  // bits the owned words hold
  bool owned_ = false;
};

// Appends the bits of a value (of descriptor td, in place at data) from
// bit 0 on; growing vectors grow as needed. The bits produced.
[[nodiscard]] MgErr BitPackEncode(const TypeDesc *td, const void *data, BitVector *bits, bool grow, int64_t *produced);

// Decodes a value from bit 0 into data. Caller storage: arrays must be
// preallocated to the type's sizes and strings are emptied; otherwise the
// value starts as the type's default and arrays are sized from the type.
enum class BitPackTarget { kCallerStorage, kDefaultValue };
[[nodiscard]] MgErr BitPackDecode(const TypeDesc *td, void *data, const BitVector &bits, BitPackTarget target,
                                  int64_t *consumed);

// The descriptor of a type handle in machine order, checked: 1 when the
// handle is null, its count does not fit or the descriptor is malformed.
[[nodiscard]] MgErr BitPackLoadType(UHandle typeHandle, std::vector<uInt8> *td);
