// libFuzzer target: format strings with arguments of types the input
// chooses, through the checker, the preflight, the format engine and the
// scan engine, the same text as a numeric display's format (the value
// shown and the text read back), and as a relative-time format. Input: a count
// byte, that many type selectors, the format up to a NUL, then the text
// to scan.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/leak_guard.h"
#include "zr/format_string.h"
#include "zr/memory.h"
#include "zr/number_time_text.h"
#include "zr/panel_text.h"
#include "zr/path.h"
#include "zr/thread.h"
#include "zr/time.h"
#include "zr/units.h"

namespace {

// Descriptors in memory: {u16 size, code, flags, body}.
struct Descriptors {
  alignas(4) uInt8 numbers[14][4];
  alignas(4) uInt8 enumType[14] = {14, 0, TypeCode::EW, 0, 2, 0, 3, 'O', 'n', 'e', 3, 'T', 'w', 'o'};
  alignas(4) uInt8 unitType[10] = {10, 0, TypeCode::DBLUnit, 0, 1, 0, 3, 0, 1, 0};
  alignas(4) uInt8 boolean[4] = {4, 0, TypeCode::Boolean, 0};
  alignas(4) uInt8 string[8] = {8, 0, TypeCode::String, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  alignas(4) uInt8 path[8] = {8, 0, TypeCode::Path, 0, 0xFF, 0xFF, 0xFF, 0xFF};
  Descriptors() {
    for (int i = 0; i < 14; ++i) {
      numbers[i][0] = 4;
      numbers[i][1] = 0;
      numbers[i][2] = uInt8(i + 1);
      numbers[i][3] = 0;
    }
  }
  const TypeDesc *Pick(uInt8 selector) const {
    const int k = selector % 19;
    if (k < 14) return numbers[k];
    switch (k) {
      case 14: return enumType;
      case 15: return unitType;
      case 16: return boolean;
      case 17: return path;
      default: return string;
    }
  }
};

// One argument's storage: room for any number, a string or a path.
struct Slot {
  alignas(8) uInt8 bytes[32] = {};
};

void Release(const TypeDesc *td, Slot &slot) {
  if (TDCode(td) == TypeCode::String) {
    LStrHandle h;
    std::memcpy(&h, slot.bytes, sizeof h);
    if (h) DSDisposeHandle(UHandle(h));
  } else if (TDCode(td) == TypeCode::Path) {
    Path p;
    std::memcpy(&p, slot.bytes, sizeof p);
    FDestroyPath(&p);
  }
  std::memset(slot.bytes, 0, sizeof slot.bytes);
}

void FuzzOne(const uint8_t *data, size_t size) {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    UnitTableInit();  // unit texts name derived units ("in", "V"), as the engine's start builds them
    return TimeMgrInit() == 0;
  }();
  static const Descriptors types;
  if (!started || size < 1 || size > 4096) return;
  const int32 count = data[0] % 5;
  if (size < size_t(1 + count)) return;
  const uint8_t *p = data + 1 + count;
  const uint8_t *end = data + size;
  const uint8_t *nul = static_cast<const uint8_t *>(std::memchr(p, 0, size_t(end - p)));
  const uInt8 *format = p;
  const int32 formatLength = int32((nul ? nul : end) - p);
  const uInt8 *text = nul ? nul + 1 : end;
  const int32 textLength = int32(end - text);

  std::vector<Slot> slots(size_t(count) + 1);
  std::vector<uintptr_t> words(1 + 2 * size_t(count), 0);
  for (int32 i = 0; i < count; ++i) {
    const TypeDesc *td = types.Pick(data[1 + i]);
    words[1 + 2 * i] = reinterpret_cast<uintptr_t>(td);
    words[2 + 2 * i] = reinterpret_cast<uintptr_t>(slots[size_t(i)].bytes);
    // Values: the text's first bytes as a number, the text as a string.
    std::memcpy(slots[size_t(i)].bytes, text, size_t(textLength < 20 ? textLength : 20));
    const uInt8 code = TDCode(td);
    if (code == TypeCode::String) {
      LStrHandle h = nullptr;
      if (LStrFromPtr(&h, textLength, text)) h = nullptr;
      std::memcpy(slots[size_t(i)].bytes, &h, sizeof h);
    } else if (code == TypeCode::Path) {
      Path path = nullptr;
      if (FTextToPath(reinterpret_cast<const uInt8 *>("/a/b"), 4, &path)) FDestroyPath(&path);
      std::memcpy(slots[size_t(i)].bytes, &path, sizeof path);
    }
  }
  FormatArgBlock *block = reinterpret_cast<FormatArgBlock *>(words.data());

  (void)FormatCheck(format, formatLength, count, block, false);
  (void)FormatCheck(format, formatLength, count, block, true);
  const FormatValues values = FormatValues::Block(count, block);
  const int32 bound = FormatPreflight(values, format, formatLength, false);
  if (bound >= 0 && bound <= (1 << 20)) {
    // Text past the bound is the fatal "fmt cvt overwrote memory", which
    // aborts here (exit_as_crash.cpp), so the input is kept.
    std::vector<uInt8> buffer(size_t(bound) + 1);
    (void)FormatToBuffer(values, format, formatLength, buffer.data(), bound);
    if (FormatCheck(format, formatLength, count, block, false) == kErrNone) {
      LStrHandle out = nullptr;
      (void)FormatIntoString(0, nullptr, nullptr, &out, count, block);
      if (out) DSDisposeHandle(UHandle(out));
    }
  }

  // Scan the text into the same arguments (defaults: none).
  MemByteStream source(const_cast<uInt8 *>(text), textLength);
  MgErr err = kErrNone;
  (void)ScanWithSource(format, formatLength, &source, ScanOutputs::Block(count, block, nullptr), &err, false);
  MemByteStream again(const_cast<uInt8 *>(text), textLength);
  (void)ScanWithSource(format, formatLength, &again, ScanOutputs::Block(count, block, nullptr), &err, true);
  for (int32 i = 0; i < count; ++i) Release(types.Pick(data[1 + i]), slots[size_t(i)]);

  // The format as a numeric display's format: the text's first bytes as a
  // number of the first selector's type, shown, and the text scanned back.
  LStrHandle displayFormat = nullptr, typed = nullptr, shown = nullptr;
  if (LStrFromPtr(&displayFormat, formatLength, format) == kErrNone &&
      LStrFromPtr(&typed, textLength, text) == kErrNone) {
    const TypeDesc *td = types.numbers[(count ? data[1] : 9) % 14];
    Slot current;
    std::memcpy(current.bytes, text, size_t(textLength < 16 ? textLength : 16));
    Slot result = current;
    (void)FormatDataToString(displayFormat, &shown, td, current.bytes, nullptr, 0);
    (void)ScanValueWithFormat(displayFormat, typed, td, current.bytes, td, result.bytes, nullptr, 0);
  }
  for (LStrHandle h : {displayFormat, typed, shown})
    if (h) DSDisposeHandle(UHandle(h));

  // The format as a relative time.
  double seconds = 0;
  int32 offset = 0;
  (void)TextToRelTime(ZRStrSpan(format, formatLength), ZRStrSpan(text, textLength), &offset, types.numbers[9],
                      &seconds);
  ZRInlineSubString written;
  (void)RelTimeToText(ZRStrSpan(format, formatLength), types.numbers[9], &seconds, &written, false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(data, size); });
  return 0;
}
