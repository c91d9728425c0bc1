// Byte-wise comparison of two strings given as {pointer, length}.
#include "zr/patterns.h"

int32 CompareStringBytes(const ByteRun *a, const ByteRun *b) {
  if (!a || !b) return (a != nullptr) - (b != nullptr);
  const int32 la = a->bytes && a->length > 0 ? a->length : 0, lb = b->bytes && b->length > 0 ? b->length : 0;
  const int32 common = la < lb ? la : lb;
  for (int32 i = 0; i < common; ++i)
    if (a->bytes[i] != b->bytes[i]) return int32(a->bytes[i]) - int32(b->bytes[i]);
  return la - lb;
}
