// Fuzzes the reader of the XML form. The first two bytes choose the type:
// a built-in descriptor by number (numbers, strings, paths, clusters,
// arrays, waveforms, time stamps, variants, refnums ...), or, when the
// number is 0xFFFF, a stored descriptor given as a big-endian u16 length
// and its bytes. The third byte's top bit allows fixed-size arrays; the
// rest is the text. Every input must be refused or read without a crash,
// a sanitizer report or a leak; what was read is written and read again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "data/xml/xml_data.h"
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

void ReadText(const TypeDesc *td, const uint8_t *text, int32 length, int32 flags) {
  const int32 dataSize = DataSize(td);
  if (dataSize < 0 || dataSize > (1 << 20) || !SmallBounds(td)) return;
  std::vector<uint8_t> value(size_t(dataSize) + 1, 0);
  if (InflateDefData(td, value.data()) == kErrNone) {
    XMLDataReader reader(text, length, kFlattenVersion, flags);
    if (reader.ReadData(td, value.data()) == kErrNone) {
      LStrHandle again = nullptr;
      if (XMLFlattenData(&again, td, value.data(), 0) == kErrNone && again)
        (void)XMLUnflattenData(again, value.data(), td, (*again)->cnt, 0);  // only crashes count here
      DSDisposeHandle(reinterpret_cast<UHandle>(again));
    }
  }
  DeflateData(td, value.data(), value.data() + dataSize);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 3 || size > 0x100000) return;
  const int32 choice = bytes[0] << 8 | bytes[1];
  const int32 flags = (bytes[2] & 0x80) ? 0x80 : 0;
  const uint8_t *rest = bytes + 3;
  size_t left = size - 3;
  if (choice != 0xFFFF) {
    if (const TypeDesc *td = BuiltinTD(choice % kBuiltinTDCount)) ReadText(td, rest, int32(left), flags);
    return;
  }
  if (left < 2) return;
  const int32 length = rest[0] << 8 | rest[1];
  if (size_t(length) + 2 > left) return;
  int32 real = 0;
  if (TDValidate(rest + 2, length, true, &real) != kErrNone) return;
  std::vector<uint8_t> td(rest + 2, rest + 2 + real);
  if (TDStandardizeWithin(td.data(), real, 0, kFlattenVersion, nullptr) != kErrNone) return;
  left -= size_t(length) + 2;
  ReadText(td.data(), rest + 2 + length, int32(left), flags);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
