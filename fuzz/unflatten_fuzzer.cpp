// Fuzzes the reading of flattened data: the input is a stored descriptor
// (a big-endian u16 length, then that many bytes) followed by flattened
// data for it. Every input must be refused or read without a crash, a
// sanitizer report or a leak.
#include <cstdint>
#include <cstring>
#include <vector>

#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

// Fixed and bounded strings and arrays are preallocated to their capacity
// when a value gets its default; descriptors whose bounds ask for large
// blocks only measure the allocator, so they are left out, as are unions.
bool SmallBounds(const TypeDesc *td, int32 depth = 0) {
  if (depth > 64) return false;
  const uInt8 code = TDCode(td);
  switch (code) {
    case TypeCode::String: case TypeCode::Path: case TypeCode::String2: case TypeCode::DAQChannel:
      return TDGetI32(td, 4) == -1 || BoundCount(TDGetI32(td, 4)) <= 4096;
    case TypeCode::Array: {
      int64_t capacity = 1;
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i) {
        const int32 word = TDGetI32(td, 6 + 4 * i);
        if (word != -1) capacity *= BoundCount(word);
        if (capacity > 4096) return false;
      }
      const TypeDesc *element = TDPArrayElement(td);
      if (capacity * DataSize(element) > (1 << 20)) return false;
      return SmallBounds(element, depth + 1);
    }
    case TypeCode::UnionType:
      // Unions have no flattened form; their default data is another
      // component's, and is left out here.
      return false;
    case TypeCode::Cluster: {
      const TypeDesc *e = td + 6;
      for (int32 i = 0, n = TDGetU16(td, 4); i < n; ++i, e = TDPNext(e))
        if (!SmallBounds(e, depth + 1)) return false;
      return true;
    }
    case TypeCode::OptionalType:
      return TDGetU16(td, 4) == 0 || SmallBounds(td + 6, depth + 1);
    case TypeCode::MeasureType:
      return SmallBounds(td + 6, depth + 1);
    case TypeCode::NamedType:
      return SmallBounds(TDNamedInner(td), depth + 1);
    default:
      return true;
  }
}

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 2 || size > 0x100000) return 0;
  const int32 length = bytes[0] << 8 | bytes[1];
  if (size_t(length) + 2 > size) return 0;
  const uint8_t *stored = bytes + 2;
  // The descriptor through the stream reader, as a peer would send it.
  {
    MemInputBuf source(stored, length);
    ZRDataReader reader(&source, kFlattenVersion, 0, &kBigEndianizer);
    if (TypeDesc *td = reader.ReadTD()) DSDisposePtr(td);
  }
  int32 real = 0;
  if (TDValidate(stored, length, true, &real) != kErrNone) return 0;
  std::vector<uint8_t> td(stored, stored + real);
  TDStandardize(td.data(), 0);
  const int32 dataSize = DataSize(td.data());
  if (dataSize < 0 || dataSize > (1 << 20) || !SmallBounds(td.data())) return 0;
  std::vector<uint8_t> value(size_t(dataSize) + 1, 0);
  if (InflateDefData(td.data(), value.data()) == kErrNone) {
    const uint8_t *data = stored + length;
    const int32 n = int32(size - 2 - size_t(length));
    for (int32 flags : {0, int32(kFlatOld450), int32(kFlatArraysVariable)}) {
      const int32 used = UnflattenDataOrFree(data, 0, td.data(), value.data(), n, flags);
      if (used <= n) {
        // What was read flattens again.
        LStrHandle again = nullptr;
        FlattenToLStr(&again, td.data(), value.data(), flags);
        DSDisposeHandle(reinterpret_cast<UHandle>(again));
      }
    }
  }
  DeflateData(td.data(), value.data(), value.data() + dataSize);
  return 0;
}
