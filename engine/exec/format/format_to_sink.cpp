// The format engine: writes literal text and converted values to a byte
// stream. Each conversion renders its value into a text body (numbers into
// a stack buffer, strings and paths in place), then writes it padded to
// its width, followed by a unit text for values with a unit.
#include <cstring>
#include <vector>

#include "exec/format/format_internal.h"
#include "zr/number_text.h"
#include "zr/number_time_text.h"
#include "zr/numeric.h"
#include "zr/path.h"
#include "zr/units.h"
#include "zr/value_text.h"

namespace fmtstr {

namespace {

constexpr int32 kNumberTextSize = 1024;

// The sink with the end-of-line rule and the first error kept.
class SinkWriter {
 public:
  SinkWriter(ByteStream *sink, bool endOfLine) : sink_(sink), endOfLine_(endOfLine) {}
  bool Put(const uInt8 *bytes, int32 n) { return Ok(n > 0 ? sink_->Write(bytes, n) : kErrNone, n); }
  bool Fill(uInt8 c, int32 n) { return Ok(n > 0 ? sink_->Fill(c, n) : kErrNone, n); }
  // Text whose LFs become CR LF when converting.
  bool PutText(const uInt8 *bytes, int32 n, bool convert) {
    if (!convert) return Put(bytes, n);
    static const uInt8 kCRLF[2] = {'\r', '\n'};
    int32 start = 0;
    for (int32 i = 0; i < n; ++i) {
      if (bytes[i] != '\n') continue;
      if (!Put(bytes + start, i - start) || !Put(kCRLF, 2)) return false;
      start = i + 1;
    }
    return Put(bytes + start, n - start);
  }
  bool endOfLine() const { return endOfLine_; }
  MgErr error() const { return error_; }
  int32 written() const { return written_; }

 private:
  bool Ok(MgErr err, int32 n) {
    if (err) {
      if (!error_) error_ = err;
      return false;
    }
    written_ += n > 0 ? n : 0;
    return true;
  }
  ByteStream *sink_;
  bool endOfLine_;
  MgErr error_ = kErrNone;
  int32 written_ = 0;
};

int32 CountLF(const uInt8 *bytes, int32 n) {
  int32 count = 0;
  for (int32 i = 0; i < n; ++i) count += bytes[i] == '\n';
  return count;
}

// A rendered value: its text, how it is padded and what follows it.
struct Rendered {
  const uInt8 *bytes = nullptr;
  int32 length = 0;
  bool convertLF = false;  // string values under the end-of-line rule
  bool number = false;
  bool path = false;
  uInt8 unitSuffix[258];  // Pascal: " unit" or empty
  Rendered() { unitSuffix[0] = 0; }
};

void SetSuffix(Rendered *r, const uInt8 *prefix, int32 prefixLength, ConstPStr unit) {
  if (unit[0] == 0 && prefixLength == 0) return;
  int32 n = 0;
  r->unitSuffix[++n] = ' ';
  for (int32 i = 0; i < prefixLength; ++i) r->unitSuffix[++n] = prefix[i];
  for (int32 i = 0; i < unit[0] && n < 256; ++i) r->unitSuffix[++n] = unit[1 + i];
  r->unitSuffix[0] = uInt8(n);
}

// Renders a number (or a Boolean or enum under a numeric letter) into
// buffer.
void RenderNumber(const Conversion &c, const ArgRef &arg, uInt8 separator, char *buffer, Rendered *r) {
  const ArgKind kind = KindOf(arg.td);
  uInt8 flag = 0;
  static const uInt8 kZero[32] = {};
  const void *value = arg.data ? arg.data : kZero;  // a missing value reads as 0
  int32 numType = NumTypeOf(arg.td);
  if (kind == ArgKind::kBoolean) {
    flag = value && *static_cast<const uInt8 *>(value) ? 1 : 0;
    value = &flag;
    numType = kNumUInt8;
  }
  const uInt8 letter = IsNumericLetter(c.letter) ? c.letter : 'f';
  Conversion spec = c;
  spec.letter = letter;

  // Values with a unit, under a letter that is not an integer one.
  union {
    double real;
    double parts[2];
  } converted;
  // A unit text whose first factor can take the SI prefix of the number.
  int32 unitPrefix = kUnitNoPrefix;
  if (HasUnit(arg.td) && !IsIntegerLetter(letter)) {
    double offset = 0, scale = 0;
    if (c.hasUnit && UnitTextToFactor(c.unit, &offset, &scale, arg.td, &unitPrefix) == 1 && scale != 0) {
      long double im = 0;
      const long double re = LoadNumAsExtended(numType, value, &im);
      const bool complex = NumTypeClass(numType) == kNumClassComplex;
      converted.parts[0] = double(re / scale - offset);
      converted.parts[1] = double(im / scale - offset);
      value = &converted;
      numType = complex ? kNumComplexDouble : kNumDouble;
      SetSuffix(r, nullptr, 0, c.unit);
    } else if (c.hasUnit) {
      unitPrefix = kUnitNoPrefix;
      static const uInt8 kNotUnderstood = '?';
      SetSuffix(r, &kNotUnderstood, 1, c.unit);
    } else {
      uInt8 label[256];
      UnitLabelOfType(arg.td, label);
      SetSuffix(r, nullptr, 0, label);
    }
  }

  const int32 code = NumericFormatCode(spec, numType, value);
  const bool radix = letter == 'x' || letter == 'o' || letter == 'b';
  const bool sigDigits = c.sigDigits && !radix;
  const bool hideZeros = c.hash && !radix && letter != 'd' && letter != 'u';
  auto write = [&](int32 *exponentSlot) {
    if (sigDigits || hideZeros)
      return FormatNumberWithSpec(value, numType, code, c.precision, buffer, kNumberTextSize, separator,
                                  exponentSlot, sigDigits, hideZeros);
    return NumToTextCore(value, numType, code, buffer, kNumberTextSize, separator, exponentSlot);
  };
  // SI and engineering forms with a prefixable unit text: the number is
  // written without its prefix, which moves into the unit text ("1.5" and
  // "mV" rather than "1.5m" and "V"). A unit text that cannot take it
  // stays as given, behind the number with its prefix letter.
  const bool prefixForm = code >= 100 && code <= 162;
  int32 length = -1;
  if (prefixForm && unitPrefix != kUnitNoPrefix) {
    int32 exponent = 0;
    const int32 unprefixed = write(&exponent);
    uInt8 unit[256];
    std::memcpy(unit, c.unit, size_t(c.unit[0]) + 1);
    if (UnitLabelRePrefix(unit, unitPrefix + exponent) == 0) {
      length = unprefixed;
      r->unitSuffix[0] = 0;
      SetSuffix(r, nullptr, 0, unit);
    }
  }
  if (length < 0) length = write(nullptr);
  r->bytes = reinterpret_cast<const uInt8 *>(buffer);
  r->length = length;
  r->number = true;
}

// Renders a value into r; pathText keeps a path's text alive.
void Render(const Conversion &c, const ArgRef &arg, uInt8 separator, bool endOfLine, char *buffer,
            std::vector<uInt8> *pathText, Rendered *r) {
  const ArgKind kind = KindOf(arg.td);
  const bool textLetter = !IsNumericLetter(c.letter);
  int32 limit = c.precision;  // text values: at most this many bytes
  switch (kind) {
    case ArgKind::kString:
    case ArgKind::kSubString:
      TextOf(arg.td, arg.data, &r->bytes, &r->length);
      r->convertLF = endOfLine;
      break;
    case ArgKind::kPath: {
      const Path path = arg.data ? *static_cast<const Path *>(arg.data) : nullptr;
      LStr probe = {-1, {0}};
      if (path && FPathToText(path, &probe) == kErrNone && probe.cnt > 0) {
        pathText->resize(size_t(probe.cnt) + 8);
        LStrPtr text = reinterpret_cast<LStrPtr>(pathText->data());
        text->cnt = probe.cnt;
        if (FPathToText(path, text) == kErrNone) {
          r->bytes = LStrBuf(text);
          r->length = text->cnt;
        }
      }
      r->path = true;
      break;
    }
    case ArgKind::kBoolean:
      if (!textLetter) return RenderNumber(c, arg, separator, buffer, r);
      r->bytes = reinterpret_cast<const uInt8 *>(arg.data && *static_cast<const uInt8 *>(arg.data) ? "TRUE" : "FALSE");
      r->length = int32(std::strlen(reinterpret_cast<const char *>(r->bytes)));
      break;
    case ArgKind::kEnum: {
      if (!textLetter) return RenderNumber(c, arg, separator, buffer, r);
      const int32 count = EnumItemCount(arg.td);
      if (count <= 0) break;
      uInt32 index = NumAsU32(NumTypeOf(arg.td), arg.data);
      if (index >= uInt32(count)) index = uInt32(count - 1);
      if (ConstPStr item = EnumItem(arg.td, int32(index))) {
        r->bytes = item + 1;
        r->length = item[0];
      }
      break;
    }
    case ArgKind::kInteger:
    case ArgKind::kFloat:
    case ArgKind::kComplex:
      return RenderNumber(c, arg, separator, buffer, r);
    case ArgKind::kOther:
      limit = -1;
      break;
  }
  if (limit >= 0 && r->length > limit) r->length = limit;
}

// Writes a rendered value padded to the conversion's width.
bool WritePadded(const Conversion &c, const Rendered &r, SinkWriter *out) {
  const int32 shown = r.length + (r.convertLF ? CountLF(r.bytes, r.length) : 0);
  const bool negative = r.length > 0 && r.bytes[0] == '-';
  const bool plus = c.plus && !r.path && !negative;
  static const uInt8 kPlus = '+';
  const int32 pad = c.width - shown - (plus ? 1 : 0);
  if (c.left) {
    if (plus && !out->Put(&kPlus, 1)) return false;
    if (!out->PutText(r.bytes, r.length, r.convertLF) || !out->Fill(' ', pad)) return false;
  } else if (c.zero && (r.number || r.path) && pad > 0) {
    const int32 sign = negative ? 1 : 0;
    if ((plus && !out->Put(&kPlus, 1)) || !out->Put(r.bytes, sign) || !out->Fill('0', pad) ||
        !out->PutText(r.bytes + sign, r.length - sign, r.convertLF))
      return false;
  } else {
    if (!out->Fill(' ', pad) || (plus && !out->Put(&kPlus, 1)) || !out->PutText(r.bytes, r.length, r.convertLF))
      return false;
  }
  return out->Put(r.unitSuffix + 1, r.unitSuffix[0]);
}

}  // namespace

// The next argument of a call, or none.
bool NextArg(const FormatValues &values, int32 *taken, ArgRef *arg) {
  if (*taken >= values.count) return false;
  if (values.block) {
    const FormatArg &a = values.block->args[*taken];
    *arg = {a.td, a.data};
  } else {
    *arg = {values.singleTD, const_cast<void *>(values.singleData)};
  }
  ++*taken;
  return true;
}

}  // namespace fmtstr

using namespace fmtstr;

int32 FormatToSink(const FormatValues &values, const uInt8 *format, int32 formatLength, ByteStream *sink,
                   bool endOfLine, MgErr *error) {
  SinkWriter out(sink, endOfLine);
  FormatReader reader(format, formatLength);
  int32 taken = 0;
  char buffer[kNumberTextSize];
  std::vector<uInt8> pathText;
  bool ok = true;
  for (Item item = reader.Next(); ok && item != Item::kEnd; item = reader.Next()) {
    if (item == Item::kLiteral) {
      ok = out.PutText(reader.literal(), reader.literalLength(), endOfLine);
    } else if (item == Item::kConversion) {
      ArgRef arg;
      if (!NextArg(values, &taken, &arg)) {
        ok = out.Put(reader.rawStart(), reader.rawLength());
        continue;
      }
      Rendered rendered;
      Render(reader.conversion(), arg, reader.separator(), endOfLine, buffer, &pathText, &rendered);
      ok = WritePadded(reader.conversion(), rendered, &out);
    }
  }
  if (error) *error = out.error();
  return ok ? out.written() : -1;
}
