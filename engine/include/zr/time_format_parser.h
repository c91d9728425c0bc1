// Tokenising a time sub-format (the text inside '%<...>T' or '%<...>t'):
// literal text and time codes such as '%H', '%#d', '%3u'.
#pragma once

#include <string>

#include "zr/types.h"

enum : int32 {
  kTimeTokenUnknownLetter = 12,  // an unknown letter, read as literal text
  kTimeTokenEnd = 21,            // Next called after the end token
  kTimeTokenHashAtEnd = -13,
  kTimeTokenPastEnd = -15,
};

class TimeFormatParser {
 public:
  explicit TimeFormatParser(const std::string &subFormat) : text_(subFormat) {}
  // Back to the start; parses the first token and returns its result.
  int32 Rewind();
  // Parses the next token: 0, kTimeTokenUnknownLetter, kTimeTokenEnd, or a
  // negative code.
  int32 Next();
  bool More() const { return tokenStart_ < text_.size(); }
  bool IsCode() const { return !literal_; }
  uInt8 Code() const { return code_; }
  int32 Value() const { return value_; }  // the number written in the code, 0 when none
  bool NoLeadingZeros() const { return noLeadingZeros_; }

 private:
  std::string text_;
  size_t position_ = 0;
  size_t tokenStart_ = std::string::npos;
  bool literal_ = true;
  uInt8 code_ = 0;
  int32 value_ = 0;
  bool noLeadingZeros_ = false;
};
