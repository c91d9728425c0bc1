// Walking a display format string element by element: literal runs and
// conversion codes, '%<...>T' and '%<...>t' with their time sub-formats.
// The iterator keeps its own copy of the text and decides on construction
// whether the string is a usable display format. The expansion of time
// codes into explicit time sub-formats lives here as well.
#pragma once

#include <string>
#include <string_view>

#include "manager/format/fmt_spec.h"
#include "zr/strings.h"
#include "zr/sub_string.h"
#include "zr/types.h"

enum : int32 {
  kFmtIterEnd = 21,  // Next called after the end element
  kFmtIterBadTimeLetter = -12,
  kFmtIterPastEnd = -15,
  kFmtIterNoClose = -19,
  kFmtIterNothingAfterClose = -20,
};

class FormatCodeIter {
 public:
  FormatCodeIter(const uInt8 *text, int32 length);
  // Back to the start; parses the first element and returns its result.
  int32 Rewind();
  // Parses the next element: 0, kFmtIterEnd, or a negative code.
  int32 Next();
  bool More() const { return elementStart_ < text_.size(); }
  bool AtCode() const { return !literal_; }
  bool IsValid() const { return valid_; }
  // The number of elements, literal runs and codes alike.
  int32 CodeCount() const { return count_; }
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
  void TakeLiteralRun();
  bool ElementPasses() const;

  std::string text_;
  std::string inner_;
  std::string literalBuffer_;
  std::string_view elementText_;
  FmtSpec spec_;
  size_t position_ = 0;
  size_t elementStart_ = std::string::npos;  // none after a rewind
  bool literal_ = true;
  bool valid_ = true;
  int32 count_ = 0;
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
