// Private declarations of the formatting files: display-format codes,
// format specifications and their iteration, literals and the engine's
// shared formatting pieces.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "zr/fmt_spec.h"
#include "zr/number_text.h"
#include "zr/strings.h"
#include "zr/sub_string.h"
#include "zr/types.h"

// Appends the decimal digits of value.
inline void AppendDecimal(std::string &text, int32 value) {
  char digits[16];
  text.append(digits, size_t(IntToDecStr(value, digits)));
}

// Numeric display-format codes (k-codes): one signed 16-bit number naming a
// notation and a precision.
//
//   family  k range           notation           precision
//   0       -63 .. 0          fixed              -k
//   1       1 .. 63           exponent           k - 1
//   64..68  64 .. 68          integer radix      0
//   100     100 .. 130        SI prefix          k - 100
//   131     131 .. 162        engineering        k - 131
//   200     200 .. 299        relative time      k - 200
//   512     512 .. 16895      absolute time      low 4 bits
//   -100    -32768 .. -65     polar              k + 100
enum : int32 {
  kKFamilyFixed = 0,
  kKFamilyExponent = 1,
  kKFamilySigned = 64,
  kKFamilyUnsigned = 65,
  kKFamilyHex = 66,
  kKFamilyOctal = 67,
  kKFamilyBinary = 68,
  kKFamilySI = 100,
  kKFamilyEngineering = 131,
  kKFamilyRelativeTime = 200,
  kKFamilyAbsoluteTime = 512,
  kKFamilyPolar = -100,
};

class FormatCodeIter;

class KCode {
 public:
  explicit KCode(int32 k) : k_(int16(k)) {}
  // From a format string: -2, then whatever its first conversion code gives.
  KCode(const uInt8 *format, int32 length) : k_(-2) { FromFormat(format, length); }
  int32 Value() const { return k_; }
  // The family of the table; a value in no family reports "Bad k_code"
  // and answers 0.
  int32 Family() const;
  int32 Precision() const;
  // The time-field bits of the absolute-time family: k - 512.
  int32 TimeFlags() const { return k_ - kKFamilyAbsoluteTime; }
  // Changes the precision inside the family (p taken as unsigned 16-bit).
  void SetPrec(int32 p);
  // Moves to another family, keeping the precision where it fits.
  void SetFormat(int32 family);
  // Sets k from the first conversion code of the format string.
  void FromFormat(const uInt8 *format, int32 length);
  // Sets k from the conversion code the iterator stands at.
  void FromCode(const FormatCodeIter &iter);
  // Writes the format string of the code into *out.
  void ToFormatHandle(LStrHandle *out) const;
  // Reads an integer in the code's radix from the whole text (spaces may
  // follow) and stores it as the numeric type: true when at least one
  // character was used and nothing but spaces is left. 64-bit types are
  // read in full.
  [[nodiscard]] bool TextToInteger(const uInt8 *text, int32 length, int32 typeCode, void *out) const;

 private:
  int16 k_;
};

// Walking a display format string element by element: literal runs and
// conversion codes, '%<...>T' and '%<...>t' with their time sub-formats.
// The iterator keeps its own copy of the text and decides, when first
// asked, whether the string is a usable display format. The expansion of
// time codes into explicit time sub-formats lives here as well.

enum : int32 {
  kFmtIterEnd = 21,  // Next called after the end element
  kFmtIterBadTimeLetter = -12,
  kFmtIterPastEnd = -15,
  kFmtIterNoClose = -19,
  kFmtIterNothingAfterClose = -20,
};

class FormatCodeIter {
 public:
  // Stands at the first element, parsed.
  FormatCodeIter(const uInt8 *text, int32 length);
  // Back to the start; parses the first element and returns its result.
  int32 Rewind();
  // Parses the next element: 0, kFmtIterEnd, or a negative code.
  int32 Next();
  // What the last parse (the construction's, Rewind's or Next's) returned.
  int32 Result() const { return result_; }
  bool More() const { return elementStart_ < text_.size(); }
  bool AtCode() const { return !literal_; }
  bool IsValid() const {
    Survey();
    return valid_;
  }
  // The number of elements, literal runs and codes alike.
  int32 CodeCount() const {
    Survey();
    return count_;
  }
  // A code from its '%' to its letter; a literal run with '%%' reduced.
  std::string_view ElementText() const { return elementText_; }

  uInt8 Code() const { return spec_.code; }
  uInt8 Pad() const { return spec_.pad; }
  bool LeftJustify() const { return spec_.leftJustify != 0; }
  bool Plus() const { return spec_.plus != 0; }
  bool Alternate() const { return spec_.alternate != 0; }
  bool Caret() const { return spec_.caret != 0; }
  bool SignificantDigits() const { return spec_.significantDigits != 0; }
  bool IsG() const { return spec_.code == 'g'; }
  int32 Width() const { return spec_.width; }
  // The precision of the current code; the default one when none is given.
  int32 Precision() const;
  const std::string &InnerText() const { return inner_; }
  bool HasInnerText() const { return !inner_.empty(); }

 private:
  int32 ParseNext();
  void TakeLiteralRun();
  bool ElementPasses() const;
  // Decides IsValid and CodeCount at the first question.
  void Survey() const;

  std::string text_;
  std::string inner_;
  std::string literalBuffer_;
  std::string_view elementText_;
  FmtSpec spec_;
  size_t position_ = 0;
  size_t elementStart_ = std::string::npos;  // none after a rewind
  bool literal_ = true;
  int32 result_ = 0;
  mutable bool surveyed_ = false;
  mutable bool valid_ = true;
  mutable int32 count_ = 0;
};

// The explicit time sub-format a time code stands for, with the locale's
// formats written out, into *out. iter (positioned on a 'T' or 't' code)
// or, with a NULL iter, format (a time sub-format) names what to expand;
// for a 't' code without a sub-format the relative format is derived from
// format (a sample text) or, without one, from seconds. 0, or 1 (*out
// unchanged) for a bad argument or a sub-format that does not tokenise, or
// kTimeNoLocaleFormat.
[[nodiscard]] MgErr FormatValueByCode(const FormatCodeIter *iter, const ZRSubString *format, double seconds,
                                      ZRSubString *out);
// A relative format ('%H:%M:%S', '%M:%S' or '%S' with the locale's time
// separator) with as many fields as the sample text, from *offset on
// (offset may be NULL), shows; *offset receives how far the sample was
// read. The iterator's '#' and precision are carried over.
[[nodiscard]] MgErr RelFormatFromSample(const ZRSubString &text, int32 *offset, const FormatCodeIter *iter,
                                        ZRSubString *out);
// The same with as many fields as the value in seconds needs.
[[nodiscard]] MgErr RelFormatFromValue(double seconds, const FormatCodeIter *iter, ZRSubString *out);
// Stores the default format of a time stamp into *h: the locale's time
// with digits fraction digits (3 when digits is -1) above the locale's
// date.
[[nodiscard]] MgErr SetDefaultTimeFormat(LStrHandle *h, int32 digits);

// Literal runs of format strings and time sub-formats.

// Scans the literal run that starts at position: up to a '%' that starts a
// code, '%%' standing for one '%' and a final '%' being literal. Returns
// the position after the run; *literal gets the run's text, reduced into
// *buffer when it held a doubled '%%'.
size_t ScanFormatLiteral(std::string_view text, size_t position, std::string *buffer, std::string_view *literal);

// The parts of the formatting engine: the bounded output, a parsed
// conversion specification and the writers of each conversion.

namespace fmt {
// The output: a buffer that is never overrun, or a count only.
class Output {
 public:
  Output(char *out, int32 size) : out_(out), size_(out ? size : 0) {}
  bool Full() const { return out_ && position_ >= size_; }
  void Put(uInt8 c) {
    if (!out_)
      ++position_;
    else if (position_ < size_)
      out_[position_++] = char(c);
  }
  void PutText(const char *text, int32 n) {
    for (int32 i = 0; i < n; ++i) Put(uInt8(text[i]));
  }
  int32 Position() const { return position_; }
  void Restart() { position_ = 0; }

 private:
  char *out_;
  int32 size_;
  int32 position_ = 0;
};

struct Spec {
  bool left = false;
  uInt8 fill = ' ';
  int32 width = 0;
  int32 precision = -1;
  int32 numType = 0;  // with a type the argument is a pointer to it
  bool isLong = false;
  uInt8 conversion = 0;
};

// One argument value, read as the conversion needs it.
union ArgValue {
  int32 i;
  uInt32 u;
  double d;
  const void *p;
};

// Writes one conversion with its value. The separator is the current
// decimal separator.
void WriteConversion(Output *out, const Spec &spec, const ArgValue &value, uInt8 separator);
// The number text of a value of the numeric type under the display code.
int32 NumberText(const void *value, int32 numType, int32 code, uInt8 separator, char *buffer);
// Whether a fixed-form text of the value fits in room characters before
// its fraction.
bool FixedFits(int32 numType, const void *value, int32 room);
}  // namespace fmt
