// Numbers of PostScript lines, written straight into a line's buffer. The
// coordinates of a page are whole numbers, halves and quarters, whose
// decimals are exact, and colour components are never near a rounding
// tie: those are written digit by digit. A value whose last digit sits on
// a tie goes through the engine's printf, so the text is always what the
// printf formats of the drawing operations would give.
#include <cmath>
#include <cstring>

#include "draw/postscript/postscript_internal.h"
#include "zr/printf.h"

namespace {
constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000};
constexpr double kExactLimit = 2147483647.0;

// The digits of v (at least minDigits of them, the decimal point before
// the last `decimals`), backwards from end; answers the first character.
char *DigitsBackwards(char *end, uInt32 v, int32 decimals) {
  char *at = end;
  for (int32 i = 0; i < decimals; ++i) {
    *--at = char('0' + v % 10);
    v /= 10;
  }
  if (decimals > 0) *--at = '.';
  do {
    *--at = char('0' + v % 10);
    v /= 10;
  } while (v);
  return at;
}

int32 Place(char *out, char *from, char *end, bool negative) {
  int32 n = 0;
  if (negative) out[n++] = '-';
  const size_t count = size_t(end - from);
  std::memcpy(out + n, from, count);
  n += int32(count);
  out[n] = 0;
  return n;
}
}  // namespace

int32 PSPutInt(char *out, int32 v) {
  char digits[16];
  char *end = digits + sizeof digits;
  const bool negative = v < 0;
  const uInt32 magnitude = negative ? 0u - uInt32(v) : uInt32(v);
  return Place(out, DigitsBackwards(end, magnitude, 0), end, negative);
}

int32 PSPutFixed(char *out, double v, int32 decimals) {
  if (decimals >= 0 && decimals <= 4) {
    const double scaled = v * kPowersOfTen[decimals];
    const double magnitude = std::fabs(scaled);
    // The digits are certain when the scaled value is whole, or when its
    // fraction is clearly away from a half (the product's rounding error
    // is far smaller than the margin); a negative value that shows as zero
    // keeps the printf's form.
    const double fraction = magnitude - std::floor(magnitude);
    const bool certain = fraction == 0 || std::fabs(fraction - 0.5) > 1e-6;
    const double rounded = std::floor(magnitude + 0.5);
    if (magnitude < kExactLimit && certain && !(std::signbit(v) && rounded == 0)) {
      char digits[24];
      char *end = digits + sizeof digits;
      return Place(out, DigitsBackwards(end, uInt32(rounded), decimals), end, scaled < 0);
    }
  }
  static const char *const kFormats[] = {"%.;%.0f", "%.;%.1f", "%.;%.2f", "%.;%.3f", "%.;%.4f"};
  if (decimals < 0 || decimals > 4) decimals = 4;
  return SPrintf(out, kFormats[decimals], v);
}

void PSLineText::Text(const char *text) {
  const size_t length = strlen(text);
  if (n_ + length >= sizeof buffer_) Flush();
  if (length >= sizeof buffer_) {
    PSWrite(text);
    return;
  }
  std::memcpy(buffer_ + n_, text, length);
  n_ += length;
}

void PSLineText::Int(int32 v) {
  if (n_ + 16 >= sizeof buffer_) Flush();
  n_ += size_t(PSPutInt(buffer_ + n_, v));
  buffer_[n_++] = ' ';
}

void PSLineText::Fixed(double v, int32 decimals) {
  if (n_ + 64 >= sizeof buffer_) Flush();
  n_ += size_t(PSPutFixed(buffer_ + n_, v, decimals));
  buffer_[n_++] = ' ';
}

void PSLineText::Flush(void) {
  if (!n_) return;
  PSWriteBytes(buffer_, int32(n_));
  n_ = 0;
}
