// Walking a display format string element by element: literal runs and
// conversion codes, '%<...>T' and '%<...>t' with their time sub-formats.
// The iterator keeps its own copy of the text.
#pragma once

#include <string>

#include "zr/fmt_spec.h"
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
  int32 CodeCount() const { return count_; }
  uInt8 Code() const { return spec_.code; }
  bool Caret() const { return spec_.caret != 0; }
  // The precision of the current code; the default one when none is given.
  int32 Precision() const;
  const std::string &InnerText() const { return inner_; }
  bool HasInnerText() const { return !inner_.empty(); }

 private:
  std::string text_;
  std::string inner_;
  FmtSpec spec_;
  size_t position_ = 0;
  size_t elementStart_ = std::string::npos;  // none after a rewind
  bool literal_ = true;
  int32 count_ = 0;
};
