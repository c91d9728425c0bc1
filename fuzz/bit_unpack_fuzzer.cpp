// Fuzzes bit-packed unflatten: the input is a type handle's body (a
// big-endian u16 byte length, then that many bytes of 16-bit words) and the
// packed words after it. Every input must be refused or read without a
// crash, a sanitizer report or a leak; what is read is packed again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/bit_pack/bit_pack_codec.h"
#include "fuzz/support/descriptor_bounds.h"
#include "fuzz/support/leak_guard.h"
#include "zr/bit_pack.h"
#include "zr/memory.h"
#include "zr/variant.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

// A DS handle {i32 count, the bytes}; count is given in units of unit.
UHandle CountedHandle(const uint8_t *bytes, size_t length, int32 unit) {
  UHandle h = DSNewHandle(4 + length);
  if (!h) return nullptr;
  const int32 count = int32(length) / unit;
  std::memcpy(*h, &count, 4);
  if (length) std::memcpy(*h + 4, bytes, length);
  return h;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 2 || size > 0x10000) return;
  const size_t typeLength = size_t(bytes[0] << 8 | bytes[1]) & ~size_t(1);
  if (2 + typeLength > size) return;
  const size_t packedLength = (size - 2 - typeLength) & ~size_t(3);
  UHandle type = CountedHandle(bytes + 2, typeLength, 2);
  UHandle packed = CountedHandle(bytes + 2 + typeLength, packedLength, 4);
  // Types whose values or defaults ask for large blocks only measure the
  // allocator and are left out.
  std::vector<uInt8> td;
  if (type && packed && BitPackLoadType(type, &td) == kErrNone && SmallBounds(td.data()) &&
      DataSize(td.data()) <= (1 << 20)) {
    ZrVariant *v = nullptr;
    if (BitwiseUnflatten(0, &packed, type, &v) == kErrNone) {
      UHandle again = nullptr;
      (void)BitwiseFlatten(0, type, &v, &again);
      DSDisposeHandle(again);
    }
    ZrVariantDestroy(v, 1);
  }
  DSDisposeHandle(type);
  DSDisposeHandle(packed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
