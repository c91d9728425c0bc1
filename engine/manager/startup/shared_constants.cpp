// Constants many subsystems share, made once at support start-up: the
// per-process number; five constant long strings, the empty path and the
// not-a-path value, the infinities and the NaN.
#include <cstring>

#include "platform/process/process.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/support.h"

namespace {

// Builds the shared strings, paths and floating-point bit patterns and hands them out through
// plain accessors. SharedConstantsInit fills file-level slots, the accessors return those same
// handles rather than copies, and SharedConstantsFini releases the strings and paths. Before the
// init has run, the string accessors return null and the infinities and the NaN read as 0.0. The
// enum values index both gStrings and the init's text table, so their orders must match.
enum { kCR, kLF, kCRLF, kTab, kEmpty, kConstStringCount };

uInt32 gProcessNumber;
LStrHandle gStrings[kConstStringCount];
Path gEmptyPath;
Path gNotAPath;
uInt32 gSingleInfinityBits, gSingleMinusInfinityBits;
uInt64 gDoubleInfinityBits, gDoubleMinusInfinityBits, gDoubleNaNBits;

// The count leaves out the terminator: "\r\n" gets a 6-byte handle with count 2, and "" still gets
// a real 4-byte handle.
LStrHandle MakeConstString(const char *bytes) {
  const int32 length = int32(strlen(bytes));
  LStrHandle h = reinterpret_cast<LStrHandle>(AZNewHandle(size_t(4 + length)));
  if (!h) return nullptr;
  (*h)->cnt = length;
  memcpy(LStrBuf(*h), bytes, size_t(length));
  return h;
}

template <typename Float, typename Bits>
Float FromBits(Bits bits) {
  static_assert(sizeof(Float) == sizeof(Bits));
  Float value;
  // Copying the bytes keeps the pattern; a numeric conversion would turn 0x7F800000 into
  // 2139095040.0 instead of infinity.
  memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace

void MakeProcessUniqueNumber(void) { gProcessNumber = uInt32(platform::ProcessId()); }

MgErr SharedConstantsInit(void) {
  static const char *const kTexts[kConstStringCount] = {"\r", "\n", "\r\n", "\t", ""};
  for (int32 i = 0; i < kConstStringCount; ++i) {
    // Filled slots are kept, so a call after a memory failure makes only what is still missing.
    if (!gStrings[i]) gStrings[i] = MakeConstString(kTexts[i]);
    if (!gStrings[i]) return kErrMemFull;
  }
  if (!gEmptyPath) gEmptyPath = FEmptyPath(nullptr);
  if (!gNotAPath) gNotAPath = FNotAPath(nullptr);
  if (!gEmptyPath || !gNotAPath) return kErrMemFull;
  gSingleInfinityBits = 0x7F800000u;
  gSingleMinusInfinityBits = 0xFF800000u;
  gDoubleInfinityBits = 0x7FF0000000000000ull;
  gDoubleMinusInfinityBits = 0xFFF0000000000000ull;
  // All bits set gives a full exponent and a nonzero fraction, which is a NaN.
  gDoubleNaNBits = ~uInt64(0);
  return kErrNone;
}

void SharedConstantsFini(void) {
  if (gEmptyPath) FDestroyPath(&gEmptyPath);
  if (gNotAPath) FDestroyPath(&gNotAPath);
  for (LStrHandle &h : gStrings) {
    if (h) AZDisposeHandle(reinterpret_cast<UHandle>(h));
    h = nullptr;
  }
}

uInt32 ProcessUniqueNumber(void) { return gProcessNumber; }
LStrHandle ConstLStrCR(void) { return gStrings[kCR]; }
LStrHandle ConstLStrLF(void) { return gStrings[kLF]; }
LStrHandle ConstLStrCRLF(void) { return gStrings[kCRLF]; }
LStrHandle ConstLStrTab(void) { return gStrings[kTab]; }
LStrHandle ConstLStrEmpty(void) { return gStrings[kEmpty]; }
UHandle ConstEmptyPath(void) { return gEmptyPath; }
UHandle ConstNotAPath(void) { return gNotAPath; }
float SingleInfinity(void) { return FromBits<float>(gSingleInfinityBits); }
float SingleMinusInfinity(void) { return FromBits<float>(gSingleMinusInfinityBits); }
double DoubleInfinity(void) { return FromBits<double>(gDoubleInfinityBits); }
double DoubleMinusInfinity(void) { return FromBits<double>(gDoubleMinusInfinityBits); }
double DoubleNaN(void) { return FromBits<double>(gDoubleNaNBits); }
