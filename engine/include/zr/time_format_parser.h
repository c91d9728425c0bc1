// Time sub-format parsers: the tokens of the text inside '%<...>T' (an
// absolute time stamp) or '%<...>t' (a relative time in seconds).
#pragma once

#include <string>
#include <string_view>

#include "zr/sub_string.h"
#include "zr/types.h"

// Time sub-formats: the text inside '%<...>T' (an absolute time stamp) or
// '%<...>t' (a relative time in seconds). A sub-format is a sequence of
// tokens, literal text and time codes such as '%H', '%#d', '%3u'; the
// parsers split it, read the text of one token back into a value, find the
// field under a text position and expand the locale's own formats behind
// 'X', 'x' and 'c'.
enum : int32 {
  kTimeTokenUnknownLetter = 12,    // an unknown letter, read as literal text
  kTimeTokenEnd = 21,              // Next called after the end token
  kTimeRelFractionUnread = 142,    // a relative fraction outside [0, 1), value kept
  kTimePlaceholderSkipped = 154,   // the text held the token's placeholder
  kTimeBadArgs = -10,
  kTimeTokenHashAtEnd = -13,
  kTimeTokenPastEnd = -15,
  kTimeLiteralMismatch = -16,
  kTimeNoReader = -17,
  kTimeNotRelativeCode = -18,
  kTimeNoLocaleFormat = -153,
};

class TimeFormatParser {
 public:
  explicit TimeFormatParser(const ZRSubString &subFormat);
  explicit TimeFormatParser(std::string_view subFormat);
  virtual ~TimeFormatParser() = default;
  TimeFormatParser(const TimeFormatParser &) = delete;
  TimeFormatParser &operator=(const TimeFormatParser &) = delete;

  // Back to the start; parses the first token and returns its result.
  virtual int32 Rewind();
  // Parses the next token: 0, kTimeTokenUnknownLetter, kTimeTokenEnd, or a
  // negative code. A code cut off by the end of the sub-format ('%3') is an
  // incomplete code token with letter 0 that takes the rest of the text.
  virtual int32 Next();

  bool More() const { return tokenStart_ < text_.size(); }
  bool IsCode() const { return !literal_; }
  uInt8 Code() const { return code_; }
  int32 Value() const { return value_; }  // the number written in the code, 0 when none
  bool NoLeadingZeros() const { return noLeadingZeros_; }
  // Whether the last hour code tokenised was 'H' rather than 'I'.
  bool TwentyFourHour() const { return twentyFourHour_; }
  // A code from its '%' to its letter; a literal with '%%' reduced to '%'.
  std::string_view TokenText() const { return tokenText_; }

  // Walks every token: with allowPositive, true when no token gives a
  // negative result; without, true when every token gives exactly 0.
  bool AllTokensParse(bool allowPositive);
  // Reads the text with the tokens; true when tokenising met no error and
  // the last token's read gave no negative result.
  bool TextMatches(const ZRSubString &text);
  // The field whose text covers the character position (both ends count):
  // its range relative to the text into *start and *end (a fraction starts
  // after its decimal point) and the number of tokens before it into
  // *tokenCount (may be NULL). False when tokenising failed.
  [[nodiscard]] bool FindField(const ZRSubString &text, int32 position, int32 *start, int32 *end, int32 *tokenCount);
  // Reads the text of the current token at *cursor, moving the cursor past
  // what was read: 0, kTimePlaceholderSkipped or a negative code; *code gets
  // the token's letter (0 for a literal), *value what was read.
  int32 TextIter(const uInt8 **cursor, const uInt8 *end, uInt8 *code, double *value);
  // For a current 'X', 'x' or 'c' token: the locale's time, date or
  // date-and-time format, with the token's '#' and fraction digits carried
  // into it. 0, or kTimeNoLocaleFormat with *out emptied.
  int32 GetOSTimeFormat(ZRSubString *out);
  // The text shown for the current token when its time cannot be written.
  [[nodiscard]] MgErr AppendPlaceholder(ZRSubString *out, bool append);

 protected:
  // Reads a fraction: blanks, digits, the engine's decimal separator and
  // digits. False when no digit was read.
  [[nodiscard]] static bool ReadFraction(const uInt8 **cursor, const uInt8 *end, double *value);
  int32 ReadLiteral(const uInt8 **cursor, const uInt8 *end) const;

 private:
  void TakeLiteralRun();
  int32 ReadNumberField(const uInt8 **cursor, const uInt8 *end, double *value) const;
  int32 ReadLocaleField(const uInt8 **cursor, const uInt8 *end, double *value);

  std::string text_;
  std::string literalBuffer_;
  std::string_view tokenText_;
  size_t position_ = 0;
  size_t tokenStart_ = std::string::npos;  // none after a rewind
  bool literal_ = true;
  uInt8 code_ = 0;
  int32 value_ = 0;
  bool noLeadingZeros_ = false;
  bool twentyFourHour_ = false;
};

// A relative sub-format: only the codes 'D', 'H', 'M', 'S', 'W', 'd' and
// 'u'; a '-' in front of a field makes it and every later field negative.
class RelTimeFormatParser : public TimeFormatParser {
 public:
  using TimeFormatParser::TimeFormatParser;
  int32 Rewind() override;
  // As TimeFormatParser::Next; other codes give kTimeNotRelativeCode.
  int32 Next() override;
  // Reads the current token of a relative time: days, hours, minutes and
  // seconds as whole numbers, 'u' as a fraction.
  int32 TextIter(const uInt8 **cursor, const uInt8 *end, uInt8 *code, double *value);
  // True when every token tokenises, at least one code is 'D', 'H', 'M',
  // 'S' or 'W', at most one is 'u' and no other code occurs.
  bool IsValidFormat();

 private:
  bool negative_ = false;
};
