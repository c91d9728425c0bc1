// Number to text under a display-format code: the dispatch by family, the
// integer radix texts, the fixed and exponent texts of real values, and
// complex values as two real texts (rectangular or polar).
#include <cstring>

#include "manager/format/format_internal.h"
#include "manager/numbers/number_text_internal.h"
#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/support.h"

namespace numtext {

int32 FixedOrExponentText(long double x, int32 k, char *buffer, int32 size, uInt8 separator) {
  PackedDecimal record;
  auto convert = [&](int32 digits) {
    ExtToDecimal(x, digits < kDecimalMaxDigits - 1 ? digits : kDecimalMaxDigits - 1, &record);
  };
  if (k < -63) k = -63;
  convert(k);
  if (record.exponent == kDecimalInfinity || record.exponent == kDecimalNaN) {
    return DecRecordToText(&record, k, buffer, size, separator);
  }
  // The form the record will be written in (see DecRecordToText): a value
  // too wide for the fixed form goes to the exponent form with 1 - k
  // significant digits, and a small buffer limits the digits. Convert
  // again for such a change, so that the digits are rounded, not cut.
  int32 written = k;
  if (written <= 0) {
    const int32 e = record.exponent + record.topIndex;
    if (e - written > size - 4 || e > 307) written = 1 - written;
  }
  if (written > size - 8) written = size - 8 > 0 ? size - 8 : 0;
  if (written != k) convert(written);
  return DecRecordToText(&record, written, buffer, size, separator);
}

}  // namespace numtext

namespace {

using numtext::TextOut;

bool HasNumericType(int32 type) { return NumTypeClass(type) != kNumClassNone; }

// Integer radix codes 64 to 68. The text is cut to the buffer.
int32 RadixText(const void *value, int32 type, int32 family, char *buffer, int32 size) {
  char text[72];
  const int32 numClass = NumTypeClass(type);
  const bool wide = type == kNumInt64 || type == kNumUInt64;
  uInt64 wideBits = 0;
  if (wide && value) memcpy(&wideBits, value, sizeof wideBits);
  if (family == kKFamilySigned && numClass == kNumClassUnsigned) family = kKFamilyUnsigned;

  if (!HasNumericType(type) && family != kKFamilySigned && family != kKFamilyUnsigned)
    DWarn("Complex number can't be shown in bin/hex/oct");
  if (!HasNumericType(type)) {
    text[0] = '0', text[1] = '\0';
  } else if (family == kKFamilySigned) {
    if (wide) {
      Int64ToDecStr(int64(wideBits), text);
    } else {
      IntToDecStr(NumAsI32(type, value), text);
    }
  } else if (family == kKFamilyUnsigned) {
    if (wide) {
      UInt64ToRadixStr(wideBits, 10, text);
    } else {
      UIntToDecStr(NumAsU32(type, value), text);
    }
  } else {
    uInt64 bits;
    if (wide) {
      bits = wideBits;
    } else if (value && numClass >= kNumClassFloat && LoadNumAsExtended(type, value, nullptr) < 0) {
      bits = uInt32(NumAsI32(type, value));  // the two's complement bits
    } else {
      bits = NumAsU32(type, value);
    }
    if (type == kNumInt8 || type == kNumUInt8) bits &= 0xFF;
    if (type == kNumInt16 || type == kNumUInt16) bits &= 0xFFFF;
    const int32 radix = family == kKFamilyHex ? 16 : family == kKFamilyOctal ? 8 : 2;
    UInt64ToRadixStr(bits, radix, text);
  }
  TextOut out(buffer, size);
  out.Put(text);
  const int32 length = out.Finish();
  return length < size ? length : size - 1;
}

// One real value under its family, into a work buffer.
// size is the caller's buffer size, which chooses between forms; the
// work buffer holds kWorkSize bytes.
int32 RealText(long double x, int32 family, int32 k, int32 p, char *work, int32 size, uInt8 separator,
               int32 *slot) {
  if (size > numtext::kWorkSize) size = numtext::kWorkSize;
  switch (family) {
    case kKFamilyEngineering: return numtext::EngineeringText(x, p, work, size, separator, slot, false);
    case kKFamilySI: {
      const int32 length = numtext::EngineeringText(x, p, work, size, separator, slot, true);
      if (length >= 0) return length;
      return numtext::EngineeringText(x, p, work, size, separator, length == -1 ? nullptr : slot, false);
    }
    default: return numtext::FixedOrExponentText(x, k, work, size, separator);
  }
}

// The two parts of a complex value (polar: magnitude and angle).
int32 ComplexText(long double re, long double im, int32 family, int32 k, int32 p, TextOut &out, int32 size,
                  uInt8 separator, int32 *slot) {
  const bool polar = family == kKFamilyPolar;
  if (polar) {
    long double magnitude, angle;
    ExtRectToPolarPair(re, im, &magnitude, &angle);
    re = magnitude;
    im = angle;
  }
  char first[numtext::kWorkSize], second[numtext::kWorkSize];
  int32 slotRe = slot ? *slot : 0, slotIm = slotRe;
  RealText(re, family, k, p, first, size, separator, slot ? &slotRe : nullptr);
  RealText(im, family, k, p, second, size, separator, slot ? &slotIm : nullptr);
  if (slot) {
    if (slotRe != slotIm) {
      // The parts need different exponents: both carry their own.
      RealText(re, family, k, p, first, size, separator, nullptr);
      RealText(im, family, k, p, second, size, separator, nullptr);
      *slot = 0;
    } else {
      *slot = slotRe;
    }
  }
  out.Put(first);
  if (polar) {
    out.Put(" arg ");
    out.Put(second);
    return out.Length();
  }
  out.Put(' ');
  if (second[0] != '-') out.Put('+');
  out.Put(second);
  if (size - out.Length() >= 3) out.Put(" i");
  return out.Length();
}

}  // namespace

int32 NumToTextCore(const void *value, int32 typeCode, int32 code, char *buffer, int32 size, uInt8 separator,
                    int32 *exponentSlot) {
  if (size <= 0) return 0;
  const int32 type = typeCode & 0xF;
  const bool complex = NumTypeClass(type) == kNumClassComplex;
  const KCode kcode(code);
  int32 family = kcode.Family();
  const int32 p = kcode.Precision();
  if (family >= kKFamilySigned && family <= kKFamilyBinary) return RadixText(value, type, family, buffer, size);

  int32 k = kcode.Value();
  if (family == kKFamilyRelativeTime || family == kKFamilyAbsoluteTime) {
    if (!complex) return 0;
    family = kKFamilyFixed;
  }
  if (family == kKFamilyFixed || family == kKFamilyPolar) k = p > 63 ? -63 : -p;
  if (exponentSlot && *exponentSlot == 100 && family != kKFamilySI) exponentSlot = nullptr;

  TextOut out(buffer, size);
  if (!value || !HasNumericType(type)) {
    out.Put(complex ? "0 + 0i" : "0");
  } else if (complex) {
    long double im;
    const long double re = LoadNumAsExtended(type, value, &im);
    ComplexText(re, im, family, k, p, out, size, separator, exponentSlot);
  } else {
    char work[numtext::kWorkSize];
    if (family == kKFamilyPolar) family = kKFamilyFixed;
    RealText(LoadNumAsExtended(type, value, nullptr), family, k, p, work, size, separator, exponentSlot);
    out.Put(work);
  }
  const int32 length = out.Finish();
  if (length >= size) DAbort("buffer overflow");
  return length;
}

int32 NumToText(const void *value, int32 typeCode, int32 code, char *buffer, int32 size) {
  return NumToTextCore(value, typeCode, code, buffer, size, DefaultDecimalSeparator(), nullptr);
}
