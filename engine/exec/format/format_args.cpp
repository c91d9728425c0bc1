// Argument types as the format and scan engines see them, and the numeric
// format code each conversion letter stands for.
#include <algorithm>

#include <cmath>
#include <cstring>

#include "exec/format/format_internal.h"
#include "zr/numeric.h"

namespace fmtstr {

// Sorts argument type descriptors into the kinds that formatting and scanning work with, and turns
// a parsed conversion into one numeric format code. The descriptor helpers skip names first and
// then compare ranges of type codes, so they depend on the order of the TypeCode values. Enum
// items and string bytes come back as pointers into the caller's data, not as copies. A null
// descriptor counts as kOther here.
ArgKind KindOf(const TypeDesc *td) {
  if (!td) return ArgKind::kOther;
  const uInt8 code = TDCode(TDPSkipNames(td));
  if (code >= TypeCode::I8 && code <= TypeCode::U64) return ArgKind::kInteger;
  if ((code >= TypeCode::SGL && code <= TypeCode::EXT) || (code >= TypeCode::SGLUnit && code <= TypeCode::EXTUnit))
    return ArgKind::kFloat;
  if ((code >= TypeCode::CSG && code <= TypeCode::CXT) || (code >= TypeCode::CSGUnit && code <= TypeCode::CXTUnit))
    return ArgKind::kComplex;
  if (code >= TypeCode::EB && code <= TypeCode::EL) return ArgKind::kEnum;
  switch (code) {
    case TypeCode::Boolean: return ArgKind::kBoolean;
    case TypeCode::String:
    case TypeCode::DAQChannel: return ArgKind::kString;
    case TypeCode::SubString: return ArgKind::kSubString;
    case TypeCode::Path: return ArgKind::kPath;
    default: return ArgKind::kOther;
  }
}

// Types with a unit drop bit 4 to give the number of the plain type; codes past CXT that match
// neither range give 0.
int32 NumTypeOf(const TypeDesc *td) {
  const uInt8 code = TDCode(TDPSkipNames(td));
  if (code >= TypeCode::EB && code <= TypeCode::EL) return code & 0x0F;  // U8, U16, U32
  if (code >= TypeCode::SGLUnit && code <= TypeCode::CXTUnit) return code & ~0x10;
  return code <= TypeCode::CXT ? code : 0;
}

bool HasUnit(const TypeDesc *td) {
  const uInt8 code = TDCode(TDPSkipNames(td));
  return code >= TypeCode::SGLUnit && code <= TypeCode::CXTUnit;
}

bool IsIntegerLetter(uInt8 letter) {
  return letter == 'b' || letter == 'd' || letter == 'o' || letter == 'u' || letter == 'x';
}

bool IsNumericLetter(uInt8 letter) {
  return IsIntegerLetter(letter) || letter == 'e' || letter == 'f' || letter == 'g' || letter == 'p';
}

int32 EnumItemCount(const TypeDesc *td) { return TDGetU16(TDPSkipNames(td), 4); }

ConstPStr EnumItem(const TypeDesc *td, int32 index) {
  td = TDPSkipNames(td);
  const int32 count = TDGetU16(td, 4);
  if (index < 0 || index >= count) return nullptr;
  // Items are Pascal strings packed from byte 6, behind the count at byte 4. A first item of three
  // characters takes 4 bytes, so the second starts at byte 10.
  const uInt8 *item = td + 6;
  const uInt8 *end = td + TDSize(td);
  for (int32 i = 0; i < index && item < end; ++i) item += 1 + item[0];
  // The bounds test comes before the length byte is read, and an item that would run past the
  // descriptor gives null.
  return item < end && item + 1 + item[0] <= end ? item : nullptr;
}

void TextOf(const TypeDesc *td, const void *data, const uInt8 **bytes, int32 *length) {
  *bytes = nullptr;
  *length = 0;
  if (!data) return;
  if (KindOf(td) == ArgKind::kSubString) {
    const uInt8 *const *record = static_cast<const uInt8 *const *>(data);
    int32 n;
    // A substring record is a pointer followed directly by a 4-byte length.
    std::memcpy(&n, record + 1, 4);
    if (record[0] && n > 0) {
      *bytes = record[0];
      *length = n;
    }
    return;
  }
  const LStrHandle h = *static_cast<const LStrHandle *>(data);
  if (h && *h && (*h)->cnt > 0) {
    *bytes = LStrBuf(*h);
    *length = (*h)->cnt;
  }
}

// Zero, infinities and NaN give 0. If log10 put 1000 just below 3, e would start at 2 and the
// second correction would lift it to 3.
int32 DecimalExponent(double x) {
  x = std::fabs(x);
  if (x == 0 || !std::isfinite(x)) return 0;
  int32 e = int32(std::floor(std::log10(x)));
  // log10 can land one off next to powers of ten.
  if (std::pow(10.0, e) > x) --e;
  else if (std::pow(10.0, e + 1) <= x) ++e;
  return e;
}

namespace {
int32 Pin(int32 v, int32 low, int32 high) { return v < low ? low : v > high ? high : v; }

// Whether g takes the exponent form for this value.
bool GChoosesExponent(const Conversion &c, int32 numType, const void *value) {
  const int32 p = c.precision < 0 ? 6 : c.precision;
  // With the default precision of 6, 1234567 (exponent 6) stays fixed and 12345678 (exponent 7)
  // takes the exponent form; '_' lowers the limit to 5.
  const int32 limit = c.sigDigits ? p - 1 : p;
  long double im = 0;
  const long double re = value ? LoadNumAsExtended(numType, value, &im) : 0;
  auto exponentForm = [&](long double x) {
    const int32 e = DecimalExponent(double(x));
    return e < -4 || e > limit;
  };
  // One code serves both parts of a complex number, so either part can force the exponent form.
  return exponentForm(re) || (NumTypeClass(numType) == kNumClassComplex && exponentForm(im));
}
}  // namespace

int32 NumericFormatCode(const Conversion &c, int32 numType, const void *value) {
  switch (c.letter) {
    case 'd': return 64;
    case 'u': return 65;
    case 'x': return 66;
    case 'o': return 67;
    case 'b': return 68;
    default: break;
  }
  // Pinned below: a precision read as up to 2^31 - 1 must not overflow here.
  const int32 digits = c.precision < 0 ? 7 : std::min(c.precision, 1000) + 1;
  bool exponent = c.letter == 'e';
  if (c.letter == 'p') return Pin(99 + digits, 100, 130);
  if (c.letter == 'g') exponent = GChoosesExponent(c, numType, value);
  // A precision of 3 makes digits 4: e gives 4, e with '^' gives 134, and p above gives 103.
  if (exponent) return c.caret ? Pin(130 + digits, 131, 162) : Pin(digits, 1, 63);
  // Fixed notation is the negated precision, so "%.2f" gives -2.
  return -Pin(c.precision < 0 ? 6 : c.precision, 0, 63);
}

}  // namespace fmtstr
