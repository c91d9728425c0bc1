// Fuzzes the reading of flattened data: the input is a stored descriptor
// (a big-endian u16 length, then that many bytes) followed by flattened
// data for it. Every input must be refused or read without a crash, a
// sanitizer report or a leak.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/descriptor_bounds.h"
#include "fuzz/support/leak_guard.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 2 || size > 0x100000) return;
  const int32 length = bytes[0] << 8 | bytes[1];
  if (size_t(length) + 2 > size) return;
  const uint8_t *stored = bytes + 2;
  // The descriptor through the stream reader, as a peer would send it.
  {
    MemInputBuf source(stored, length);
    ZRDataReader reader(&source, kFlattenVersion, 0, &kBigEndianizer);
    if (TypeDesc *td = reader.ReadTD()) DSDisposePtr(td);
  }
  int32 real = 0;
  if (TDValidate(stored, length, true, &real) != kErrNone) return;
  std::vector<uint8_t> td(stored, stored + real);
  // What the gate passes the byte-order conversion must take.
  if (TDStandardizeWithin(td.data(), real, 0, kFlattenVersion, nullptr) != kErrNone)
    CheckFailed("a valid descriptor refused by the byte-order conversion", "");
  const int32 dataSize = DataSize(td.data());
  if (dataSize < 0 || dataSize > (1 << 20) || !SmallBounds(td.data())) return;
  std::vector<uint8_t> value(size_t(dataSize) + 1, 0);
  if (InflateDefData(td.data(), value.data()) == kErrNone) {
    const uint8_t *data = stored + length;
    const int32 n = int32(size - 2 - size_t(length));
    for (int32 flags : {0, int32(kFlatOld450), int32(kFlatArraysVariable)}) {
      const int32 used = UnflattenDataOrFree(data, 0, td.data(), value.data(), n, flags);
      if (used <= n) {
        // What was read flattens again.
        LStrHandle again = nullptr;
        (void)FlattenToLStr(&again, td.data(), value.data(), flags);  // only crashes count here
        DSDisposeHandle(reinterpret_cast<UHandle>(again));
      }
    }
  }
  DeflateData(td.data(), value.data(), value.data() + dataSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
