// The bit vector of the bit-packed flatten.
#include <algorithm>
#include <cstring>
#include <new>

#include "data/bit_pack/bit_pack_codec.h"

// Keeps a bit string in 32-bit words, with bit 0 in the top bit of the first word. PutBits and
// GetBits move runs of bits between the words and byte buffers, one bit at a time, in either of
// two orders. The words are borrowed from a caller or allocated by Grow, and owned_ records which,
// so borrowed words are neither replaced nor freed.
BitVector::~BitVector() {
  if (owned_) delete[] words_;
}

int32 BitVector::GetBit(int64_t i) const {
  if (i < 0 || i >= bits_ || !words_) return 0;
  return (words_[i / 32] & (0x80000000u >> (i % 32))) ? 1 : 0;
}

void BitVector::PutBit(int64_t i, bool on) {
  const uInt32 mask = 0x80000000u >> (i % 32);
  if (on)
    words_[i / 32] |= mask;
  else
    words_[i / 32] &= ~mask;
}

void BitVector::PutBits(int64_t position, int64_t count, Order order, const uInt8 *source) {
  // A range that doesn't fit is dropped whole, not cut at the end.
  if (!words_ || position < 0 || count < 0 || position + count > bits_) return;
  for (int64_t i = 0; i < count; ++i) {
    // kValueOrder sends the highest of the count bits first: for count 3, j runs 2, 1, 0.
    const int64_t j = order == kByteOrder ? i : count - 1 - i;
    const bool on = order == kByteOrder ? (source[j / 8] >> (7 - j % 8)) & 1 : (source[j / 8] >> (j % 8)) & 1;
    PutBit(position + i, on);
  }
}

int64_t BitVector::GetBits(int64_t position, int64_t count, Order order, uInt8 *destination) const {
  if (count <= 0) return 0;
  std::memset(destination, 0, size_t((count + 7) / 8));
  for (int64_t i = 0; i < count; ++i) {
    if (!GetBit(position + i)) continue;
    const int64_t j = order == kByteOrder ? i : count - 1 - i;
    destination[j / 8] |= uInt8(order == kByteOrder ? 0x80 >> (j % 8) : 1 << (j % 8));
  }
  return count;
}

MgErr BitVector::Grow(int64_t bits) {
  if (bits <= bits_) return kErrNone;
  if (words_ && !owned_) return kErrArg;
  if (bits > room_) {
    const int64_t words = bits / 32 + 1;
    if (words > 0x0FFFFFFF) return kErrMemFull;
    uInt32 *fresh = new (std::nothrow) uInt32[size_t(words)]();
    if (!fresh) return kErrMemFull;
    if (words_) std::memcpy(fresh, words_, size_t(WordCount()) * 4);
    delete[] words_;
    words_ = fresh;
    owned_ = true;
    room_ = words * 32;
  }
  bits_ = bits;
  return kErrNone;
}

// Owned words may be set back up to room_; borrowed ones can only shrink.
void BitVector::SetBitCount(int64_t bits) { bits_ = std::clamp<int64_t>(bits, 0, owned_ ? room_ : bits_); }
