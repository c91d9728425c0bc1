// The two byte-order tables. The native table copies bytes as they stand;
// the big-endian one reverses each value, and converts extended reals
// between the 10-byte form in memory and the 16-byte stored form. A plain
// reversal is the same work in both directions, so each direction's slot
// holds the same routine.
#include <cstring>

#include "platform/big_endian.h"
#include "zr/bin_data.h"

namespace {
template <int N>
void Copy(const void *from, void *to) {
  memcpy(to, from, N);
}

template <int N>
void Reverse(const void *from, void *to) {
  uInt8 bytes[N];
  memcpy(bytes, from, N);
  for (int i = 0; i < N; ++i) static_cast<uInt8 *>(to)[i] = bytes[N - 1 - i];
}

uInt16 NativeGet16(const void *in) {
  uInt16 v;
  memcpy(&v, in, 2);
  return v;
}
uInt32 NativeGet32(const void *in) {
  uInt32 v;
  memcpy(&v, in, 4);
  return v;
}
uInt16 BigGet16(const void *in) { return platform::LoadBig16(in); }
uInt32 BigGet32(const void *in) { return platform::LoadBig32(in); }

void FlatToExtended(const void *in, void *out) {
  ExtReal x;
  FlatExtToExt(static_cast<const uInt8 *>(in), &x);
  memcpy(out, &x, kExtSize);
}
void ExtendedToFlat(const void *out, void *in) {
  ExtReal x;
  memcpy(&x, out, kExtSize);
  ExtToFlatExt(&x, static_cast<uInt8 *>(in));
}

int32 NativeExtSize() { return kExtSize; }
int32 FlatExtSize() { return kFlatExtSize; }
}  // namespace

const Endianizer kNativeEndianizer = {
    NativeGet16, NativeGet32, Copy<2>, Copy<4>, Copy<8>, Copy<kExtSize>, Copy<16>,
    Copy<2>,     Copy<4>,     Copy<8>, Copy<kExtSize>, Copy<16>, NativeExtSize,
};

const Endianizer kBigEndianizer = {
    BigGet16,   BigGet32,    Reverse<2>, Reverse<4>, Reverse<8>, FlatToExtended, Reverse<16>,
    Reverse<2>, Reverse<4>, Reverse<8>, ExtendedToFlat, Reverse<16>, FlatExtSize,
};
