// The system clock and file times: 100-ns units since 1601, whose value at
// the engine's epoch (1904-01-01) is kEpochFileTime.
#include <cmath>

#include "platform/time/clock.h"
#include "zr/numeric.h"
#include "zr/time.h"

namespace {
constexpr uInt64 kEpochFileTime = 0x0153B281E0FB4000ull;  // 9561628800 s
constexpr uInt32 kUnitsPerSecond = 10000000;

uInt64 FileTimeValue(const FileTime *f) { return uInt64(f->high) << 32 | f->low; }
void SetFileTime(FileTime *f, uInt64 value) {
  f->low = uInt32(value);
  f->high = uInt32(value >> 32);
}

// floor(fraction * 10^7 / 2^64) without a 128-bit product.
uInt64 FractionToUnits(uInt64 fraction) {
  const uInt64 high = (fraction >> 32) * kUnitsPerSecond;
  const uInt64 low = (fraction & 0xFFFFFFFFu) * kUnitsPerSecond;
  return (high + (low >> 32)) >> 32;
}
}  // namespace

void FileTimeToQJTime(QJTime *out, const FileTime *fileTime) {
  QJTimeFromDouble(double(int64(FileTimeValue(fileTime) - kEpochFileTime)) * 1e-7, out);
}

// The stamp times 10^7, floored, plus the epoch's file time.
uInt64 QJTimeToFileTime(QJTime t) {
  return uInt64(QJTimeSeconds(t)) * kUnitsPerSecond + FractionToUnits(QJTimeFraction(t)) + kEpochFileTime;
}

void QJTimeNow(QJTime *out) {
  const platform::WallTime now = platform::WallClockNow();
  FileTime f;
  SetFileTime(&f, uInt64(now.seconds + kSeconds1904To1970) * kUnitsPerSecond + uInt64(now.nanoseconds) / 100 +
                      kEpochFileTime);
  FileTimeToQJTime(out, &f);
}

void GetFloat64Time(double *out) {
  QJTime now;
  QJTimeNow(&now);
  *out = QJTimeToDouble(now);
}

uInt32 TimeInSecs(void) {
  double now;
  GetFloat64Time(&now);
  return RndToNearestU32(now);
}

void GetSecsAndMillis(SecsAndMillis *out) {
  double now;
  GetFloat64Time(&now);
  // The whole seconds wrap at 2^32 like every u32 count of seconds.
  const double whole = std::floor(now);
  out->seconds = uInt32(uInt64(int64(whole)));
  out->millis = int32(RndToNearestU32((now - whole) * 1000.0));
  // A rest that rounds up to a whole second carries into the seconds.
  if (out->millis >= 1000) {
    ++out->seconds;
    out->millis = 0;
  }
}

void SecsToWin32FileTime(double seconds, FileTime *out) {
  QJTime t;
  QJTimeFromDouble(seconds, &t);
  SetFileTime(out, QJTimeToFileTime(t));
}

void FileTimeToSecs(const FileTime *fileTime, uInt32 *out) {
  *out = RndToNearestU32(double(int64(FileTimeValue(fileTime) - kEpochFileTime)) * 1e-7);
}
