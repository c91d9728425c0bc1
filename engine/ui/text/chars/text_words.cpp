// Word boundaries for control-arrow moves and word selection.
//
// A scan classifies the characters between the offset and the nearer of
// the line and run bounds, passes the blanks, then the characters whose
// class agrees in its low 16 bits with the first non-blank one. A number
// separator directly followed by a digit counts as a letter, so 3.14 and
// 1,000 hold together. Password text exposes no words: it moves line by
// line, to the next line that begins with a line end. Hex text moves one
// byte at a time.
#include <algorithm>

#include "ui/text/chars/text_char_kind.h"
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace {
constexpr int32 kWordStackCharacters = 128;

bool WordIsBlank(int32 c) {
  const int32 low = c & kCharClassWordMask;
  return low == kCharClassBlank || low == kCharClassBlankControl;
}

bool WordJoinsNumber(const int32 *classes, int32 count, int32 i) {
  return (classes[i] & kCharClassSeparatorBit) && i + 1 < count && (classes[i + 1] & kCharClassDigitBit);
}

// The class the scan compares: a separator followed by a digit is a letter.
int32 WordClassAt(const int32 *classes, int32 count, int32 i) {
  return WordJoinsNumber(classes, count, i) ? kCharClassLetter : classes[i] & kCharClassWordMask;
}

void WordCheckOffset(TextRecHandle record, int32 offset) {
  if (offset < 0 || offset > textrec::TextLength(record)) DAbort("Index to the character must be within the text");
}

// The offset count characters after from, stepping by the font of the run
// at from (the range lies in one run).
int32 WordAdvance(TextRecHandle record, int32 from, int32 count) {
  const uInt8 *bytes = textrec::TextBytes(record);
  const int32 length = textrec::TextLength(record);
  const FontIndex font = TRunAt(record, from)->font;
  for (int32 i = 0; i < count && from < length; ++i)
    from = std::min(TextStepForward(bytes, from, length, font), length);
  return from;
}

// The classes of the characters in [from, to), on the stack when few.
class WordClasses {
 public:
  WordClasses(TextRecHandle record, int32 from, int32 to) {
    const FontIndex font = TRunAt(record, from)->font;
    const int32 wanted = from < to ? TXCountChars(textrec::TextBytes(record), from, to, font) : 0;
    if (wanted > kWordStackCharacters) {
      heap_ = DSNewPtr(sizeof(int32) * size_t(wanted));
      if (!heap_) return;
      classes_ = reinterpret_cast<int32 *>(heap_);
    }
    count_ = wanted > 0 ? TXCharClasses(record, from, wanted, classes_) : 0;
  }
  ~WordClasses() {
    if (heap_) DSDisposePtr(heap_);
  }
  WordClasses(const WordClasses &) = delete;
  WordClasses &operator=(const WordClasses &) = delete;
  const int32 *classes() const { return classes_; }
  int32 count() const { return count_; }

 private:
  int32 stack_[kWordStackCharacters];
  UPtr heap_ = nullptr;
  int32 *classes_ = stack_;
  int32 count_ = 0;
};

int32 PasswordNextWordEnd(TextRecHandle record, int32 offset) {
  const int32 length = textrec::TextLength(record);
  const uInt8 *bytes = textrec::TextBytes(record);
  int32 at = TXNextLineStart(record, offset);
  while (at < length && !TXLineEndAt(record, bytes + at)) at = TXNextLineStart(record, at);
  return at;
}

int32 PasswordPrevWordStart(TextRecHandle record, int32 offset) {
  const uInt8 *bytes = textrec::TextBytes(record);
  int32 at = TXLineStartBefore(record, offset);
  while (at > 0 && !TXLineEndAt(record, bytes + at)) at = TXLineStartBefore(record, at);
  return at;
}
}  // namespace

int32 TXNextWordEnd(TextRecHandle record, int32 offset) {
  WordCheckOffset(record, offset);
  const int32 length = textrec::TextLength(record);
  const uInt32 mode = textrec::Mode(record);
  if (mode & kTextModePassword) return PasswordNextWordEnd(record, offset);
  if (mode & kTextModeHex) return std::min(offset + 1, length);
  if (offset == length) return length;

  const int32 start = TXStepChar(record, offset, 1);
  const int32 limit = std::min(TXNextRunStart(record, offset), TXNextLineStart(record, offset));
  if (start >= limit) return start;
  const WordClasses scan(record, start, limit);
  const int32 *classes = scan.classes();
  const int32 n = scan.count();
  int32 i = 0;
  while (i < n && WordIsBlank(classes[i])) ++i;
  if (i < n) {
    const int32 word = WordClassAt(classes, n, i);
    // A joining separator is passed together with its digit.
    while (i < n && WordClassAt(classes, n, i) == word) i += WordJoinsNumber(classes, n, i) ? 2 : 1;
  }
  return WordAdvance(record, start, std::min(i, n));
}

int32 TXWordEndAt(TextRecHandle record, int32 offset) {
  WordCheckOffset(record, offset);
  const int32 length = textrec::TextLength(record);
  const uInt32 mode = textrec::Mode(record);
  if (mode & (kTextModePassword | kTextModeHex)) return TXNextWordEnd(record, offset);
  if (offset == length) return length;
  const int32 limit = std::min(TXNextRunStart(record, offset), TXNextLineStart(record, offset));
  if (offset >= limit) return TXStepChar(record, offset, 1);
  const WordClasses scan(record, offset, limit);
  const int32 *classes = scan.classes();
  const int32 n = scan.count();
  if (n == 0) return TXStepChar(record, offset, 1);
  const int32 word = WordClassAt(classes, n, 0);
  int32 i = 0;
  while (i < n && WordClassAt(classes, n, i) == word) i += WordJoinsNumber(classes, n, i) ? 2 : 1;
  return WordAdvance(record, offset, std::min(std::max(i, int32(1)), n));
}

int32 TXPrevWordStart(TextRecHandle record, int32 offset) {
  WordCheckOffset(record, offset);
  const uInt32 mode = textrec::Mode(record);
  if (mode & kTextModePassword) return PasswordPrevWordStart(record, offset);
  if (mode & kTextModeHex) return std::max(offset - 1, 0);
  if (offset == 0) return 0;

  // The character before the offset is passed first; it is still
  // classified, so that a separator before it can see that it is a digit.
  const int32 before = TXStepChar(record, offset, -1);
  const int32 limit = std::max(TXRunStartBefore(record, offset), TXLineStartBefore(record, offset));
  if (before <= limit) return before;
  const WordClasses scan(record, limit, offset);
  const int32 *classes = scan.classes();
  const int32 n = scan.count();
  int32 i = n - 2;  // the last character before the passed one
  while (i >= 0 && WordIsBlank(classes[i])) --i;
  if (i >= 0) {
    const int32 word = WordClassAt(classes, n, i);
    while (i >= 0 && WordClassAt(classes, n, i) == word) --i;
  }
  return WordAdvance(record, limit, i + 1);
}

int32 TXWordStep(TextRecHandle record, int32 offset, int32 direction) {
  const int32 length = textrec::TextLength(record);
  const uInt8 *bytes = textrec::TextBytes(record);
  if (direction > 0) {
    if (offset >= length) return length;
    if (TXLineEndAt(record, bytes + offset)) return TXStepChar(record, offset, 1);
    return TXNextWordEnd(record, offset);
  }
  if (offset <= 0) return 0;
  const int32 before = TXStepChar(record, offset, -1);
  if (TXLineEndAt(record, bytes + before)) return before;
  return TXPrevWordStart(record, offset);
}
