// Fuzzes unit labels, which users type and VI files carry: the input is
// parsed as a label; a label that parses has a base-unit text that parses
// back to the same factors, and re-prefixing it, when allowed, keeps its
// factors. The first byte also chooses a prefix exponent, and the input
// read as a unit type descriptor's factor block gives a base-unit text
// without reading past the descriptor.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/memory.h"
#include "zr/units.h"

namespace {

bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    UnitTableInit();
    return true;
  }();
  return started;
}

std::string Text(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

bool Parse(const uInt8 *text, int32 length, UnitRecord *record) {
  const uInt8 *cursor = text;
  const int32 err = UnitParse(&cursor, text + length, record, false, nullptr);
  if (cursor < text || cursor > text + length) CheckFailed("the cursor left the text", std::to_string(cursor - text));
  return err == 0;
}

void CheckLabel(const uint8_t *bytes, int32 length, int32 exponent) {
  UnitRecord record;
  if (!Parse(bytes, length, &record)) return;
  uInt8 label[256];
  const int32 labelLength = UnitBaseLabel(&record.factors, label);
  UnitRecord back;
  if (labelLength > 255 || !Parse(label + 1, label[0], &back) || !UnitFactorsEqual(&back.factors, &record.factors) ||
      back.scale != 1 || back.offset != 0)
    CheckFailed("a base-unit text does not parse back to its factors", Text(label));
  if (length > 255) return;
  uInt8 prefixed[256];
  prefixed[0] = uInt8(length);
  std::memcpy(prefixed + 1, bytes, size_t(length));
  if (UnitLabelRePrefix(prefixed, exponent) != 0) return;
  UnitRecord again;
  if (!Parse(prefixed + 1, prefixed[0], &again) || !UnitFactorsEqual(&again.factors, &record.factors))
    CheckFailed("a re-prefixed label changed its unit", Text(prefixed));
}

void CheckDescriptor(const uint8_t *bytes, int32 length) {
  // A unit descriptor of the input's bytes: size word, DBL with unit, then
  // the input as the factor block, in a buffer of exactly that size.
  std::vector<uInt8> td(size_t(length) + 4);
  const uInt16 size = uInt16(td.size() > 0xFFFF ? 0xFFFF : td.size());
  std::memcpy(td.data(), &size, 2);
  td[2] = TypeCode::DBLUnit;
  td[3] = 0;
  std::memcpy(td.data() + 4, bytes, size_t(length));
  UnitFactors factors;
  if (td.size() <= 0xFFFF && UnitFactorsOfType(td.data(), &factors)) {
    uInt8 label[256];
    if (UnitBaseLabel(&factors, label) != label[0]) CheckFailed("a descriptor's base-unit text was cut", Text(label));
  }
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started() || size < 1 || size > 4096) return;
  const int32 exponents[] = {0, -24, -21, -18, -15, -12, -9, -6, -3, -2, -1, 1, 2, 3, 6, 9, 12, 15, 18, 21, 24, 5};
  const int32 exponent = exponents[bytes[0] % (sizeof exponents / sizeof exponents[0])];
  CheckLabel(bytes + 1, int32(size - 1), exponent);
  CheckDescriptor(bytes + 1, int32(size - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([&] { FuzzOne(bytes, size); });
  return 0;
}
