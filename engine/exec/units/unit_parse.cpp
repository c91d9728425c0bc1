// The parser of unit texts. A text is a product of factors read left to
// right, blanks and TABs between tokens skipped:
//   factor   = ( "$" digit | [prefix ["-"]] symbol ) [ "^" signed-integer ]
//   divide   = "/" before a factor negates its exponent
//   operator = ( "*" | "/" | "+" | "-" ) number     (table definitions only)
// Each factor is merged into the record at once: a prefix scales by its
// power of ten, a base unit or user base adds its exponent to the sorted
// factor list, a derived unit brings its own offset, scale and factors.
#include <cmath>

#include "exec/units/units_internal.h"

#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/numeric.h"

namespace {

// Turns a unit text into an offset, a scale and a sorted factor list. Run picks Operator or Factor
// by the next byte, and a lone '/' only sets divide_, which the following factor consumes. Factor
// reads symbol and exponent, then Merge folds them into the record, so the offset and scale so far
// affect what later tokens add. Derived units need their table records built beforehand. On an
// error the cursor stays near the offending token, which is where the label check puts its mark.
constexpr double kPi = 3.141592653589793;

bool IsDecimalDigit(uInt8 c) { return c >= '0' && c <= '9'; }

const uInt8 *SkipBlanks(const uInt8 *p, const uInt8 *end) {
  while (p < end && IsUnitBlank(*p)) ++p;
  return p;
}

bool OnlyDashesAndBlanks(const uInt8 *p, const uInt8 *end) {
  for (; p < end; ++p)
    if (*p != '-' && !IsUnitBlank(*p)) return false;
  return true;
}

// "pi" standing alone, as a number of a definition.
bool IsPiAt(const uInt8 *p, const uInt8 *end) {
  return end - p >= 2 && p[0] == 'p' && p[1] == 'i' && (end - p == 2 || IsUnitBlank(p[2]) || p[2] == '/' || p[2] == '*');
}

bool NumberStartsAt(const uInt8 *p, const uInt8 *end) {
  return p < end && (IsDecimalDigit(*p) || *p == '.' || IsPiAt(p, end));
}

// Adds exponent to code in the sorted factor list, dropping a factor that
// reaches 0. false when the sum leaves 16 bits.
bool AddFactor(UnitFactors *factors, int16 code, int32 exponent) {
  int32 i = 0;
  while (i < factors->count && factors->factor[i].code < code) ++i;
  if (i < factors->count && factors->factor[i].code == code) {
    // The sum is formed in 32 bits so that leaving the 16-bit range is noticed before it is
    // stored.
    const int32 sum = factors->factor[i].exponent + exponent;
    if (sum < -32768 || sum > 32767) return false;
    if (sum != 0) {
      factors->factor[i].exponent = int16(sum);
      return true;
    }
    for (int32 j = i + 1; j < factors->count; ++j) factors->factor[j - 1] = factors->factor[j];
    --factors->count;
    return true;
  }
  if (exponent == 0) return true;
  if (exponent < -32768 || exponent > 32767) return false;
  // Later factors move up from the end, so none is overwritten and the codes stay ascending.
  for (int32 j = factors->count; j > i; --j) factors->factor[j] = factors->factor[j - 1];
  factors->factor[i] = {code, int16(exponent)};
  ++factors->count;
  return true;
}

class Parser {
 public:
  Parser(const uInt8 *text, const uInt8 *end, UnitRecord *out, bool definitions)
      : p_(text), end_(end), out_(out), definitions_(definitions) {}

  int32 Run();
  const uInt8 *Position() const { return p_; }
  int32 FirstPrefix() const { return firstPrefix_; }

 private:
  int32 Operator();
  int32 Factor();
  int32 Exponent(int32 *exponent);
  int32 Merge(const UnitSymbolMatch &match, int32 exponent);

  const uInt8 *p_;
  const uInt8 *end_;
  UnitRecord *out_;
  bool definitions_;
  bool divide_ = false;
  int32 factors_ = 0;
  int32 firstPrefix_ = kUnitNoPrefix;
};

int32 Parser::Run() {
  *out_ = UnitRecord{0, 1, {}};
  // An empty text or one of dashes is a unit without factors, with offset 0 and scale 1.
  if (OnlyDashesAndBlanks(p_, end_)) {
    p_ = end_;
    return 0;
  }
  for (;;) {
    p_ = SkipBlanks(p_, end_);
    if (p_ == end_) return divide_ ? kUnitErrEnded : 0;
    const uInt8 c = *p_;
    // A '/' before a number is a scale operator, as in "/ 1000 kg"; before a symbol it divides, as
    // in "m/s".
    const bool scaleDivide = c == '/' && NumberStartsAt(SkipBlanks(p_ + 1, end_), end_);
    int32 err;
    if (c == '*' || c == '+' || c == '-' || scaleDivide) {
      err = Operator();
    } else if (c == '/') {
      if (divide_) return kUnitErrSymbol;
      divide_ = true;
      ++p_;
      err = 0;
    } else {
      err = Factor();
    }
    if (err) return err;
  }
}

int32 Parser::Operator() {
  if (divide_) return kUnitErrSymbol;
  if (!definitions_) return kUnitErrDefinitionOnly;
  const uInt8 op = *p_;
  p_ = SkipBlanks(p_ + 1, end_);
  if (p_ == end_) return kUnitErrEnded;
  double number;
  if (IsPiAt(p_, end_)) {
    number = kPi;
    p_ += 2;
  } else if (!NumberStartsAt(p_, end_) || !ScanFloatSep(&p_, int32(end_ - p_), kNumDouble, &number, '.')) {
    return kUnitErrNumber;
  }
  switch (op) {
    case '*': out_->scale *= number; break;
    case '/': out_->scale /= number; break;
    // The offset is added before the scale is applied, so a number is first brought back through
    // the scale so far.
    case '+': out_->offset += number / out_->scale; break;
    default: out_->offset -= number / out_->scale; break;
  }
  return 0;
}

int32 Parser::Exponent(int32 *exponent) {
  *exponent = 1;
  const uInt8 *q = SkipBlanks(p_, end_);
  if (q == end_ || *q != '^') return 0;
  p_ = q + 1;
  bool negative = false;
  if (p_ < end_ && (*p_ == '-' || *p_ == '+')) negative = *p_++ == '-';
  const uInt8 *digits = p_;
  if (p_ == end_ || !IsDecimalDigit(*p_)) return kUnitErrExponent;
  int32 value = 0;
  // Stopping once the value passes 32768 keeps a long run of digits from overflowing int32; the
  // range check below then refuses it.
  for (; p_ < end_ && IsDecimalDigit(*p_) && value <= 32768; ++p_) value = value * 10 + (*p_ - '0');
  value = negative ? -value : value;
  if (value < -32768 || value > 32767) {
    p_ = digits;
    return kUnitErrExponent;
  }
  *exponent = value;
  return 0;
}

int32 Parser::Factor() {
  UnitSymbolMatch match;
  if (*p_ == '$') {
    const bool userBase = end_ - p_ >= 2 && p_[1] >= '1' && p_[1] <= '9';
    match = UnitMatchSymbol(p_, end_);
    if (!userBase || match.length != 2) return kUnitErrUserBase;
    // User bases "$1" to "$9" get codes -1 to -9, which sort ahead of the table's units. The
    // length test refuses "$12".
    match.unit = -(p_[1] - '0');
  } else {
    match = UnitMatchSymbol(p_, end_);
    if (match.unit < 0) return kUnitErrSymbol;
    if (match.prefix && match.unit == 4) return kUnitErrSymbol;  // no prefix on "kg"
  }
  const uInt8 *factorStart = p_;
  p_ += match.length;
  int32 exponent;
  if (int32 err = Exponent(&exponent)) return err;
  if (divide_) exponent = -exponent;
  // Only the first factor of a label reports a prefix, and only with exponent 1 and no divide:
  // "mV" gives -3, "mV^2" gives kUnitNoPrefix.
  if (factors_++ == 0 && !definitions_)
    firstPrefix_ = !divide_ && exponent == 1 ? kUnitPrefixes[match.prefix].exponent : kUnitNoPrefix;
  // A '/' covers one factor only, so in "J/s m" the m is multiplied.
  divide_ = false;
  const int32 err = Merge(match, exponent);
  // The merge failed after the token was read, so the cursor goes back to the start of the factor.
  if (err) p_ = factorStart;
  return err;
}

int32 Parser::Merge(const UnitSymbolMatch &match, int32 exponent) {
  if (match.unit >= kUnitBaseCount) {
    const UnitRecord *derived = UnitDerivedRecord(match.unit);
    if (!derived) DAbort("bad (fwd) reference in gUtable");
    if (match.prefix && derived->factors.count == 0) return kUnitErrSymbol;
    // An offset has no meaning in a power or a quotient, so "degC^2" and "m/degC" are refused.
    if (derived->offset != 0 && exponent != 1) return kUnitErrOffsetPower;
    out_->scale *= std::pow(10.0, double(kUnitPrefixes[match.prefix].exponent) * exponent);
    // The order matters: the derived offset is divided by the scale before the derived unit's own
    // scale joins it. For "- 32 * 5 / 9 degC" the offset is -32 and the scale 5/9; adding 273.15 /
    // (5/9) = 491.67 gives 459.67, so 32 degF becomes 491.67 * 5/9 = 273.15 K.
    out_->offset += derived->offset / out_->scale;
    out_->scale *= std::pow(derived->scale, double(exponent));
    for (int32 i = 0; i < derived->factors.count; ++i)
      if (!AddFactor(&out_->factors, derived->factors.factor[i].code, derived->factors.factor[i].exponent * exponent))
        return kUnitErrExponent;
    return 0;
  }
  // The prefix is raised with its unit: "km^2" scales by 10^(3*2) = 1e6.
  out_->scale *= std::pow(10.0, double(kUnitPrefixes[match.prefix].exponent) * exponent);
  return AddFactor(&out_->factors, int16(match.unit), exponent) ? 0 : kUnitErrExponent;
}

}  // namespace

int32 UnitParse(const uInt8 **cursor, const uInt8 *end, UnitRecord *out, Bool32 definitions, int32 *prefixExponent) {
  Parser parser(*cursor, end, out, definitions != 0);
  const int32 err = parser.Run();
  *cursor = parser.Position();
  if (prefixExponent) *prefixExponent = parser.FirstPrefix();
  return err;
}
