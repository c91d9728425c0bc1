// Word classes of characters, from the platform's three character-type
// sets: controls, blanks, digits, punctuation (split into number
// separators and the rest, with word-forming marks counted as letters),
// kana by width, letters, and everything else.
#include <algorithm>
#include <cstring>

#include "platform/char_type.h"
#include "ui/text/chars/text_char_kind.h"
#include "ui/text/text_record_fields.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace {
constexpr int32 kClassStackCharacters = 128;

// The order of the tests decides characters with several type bits. A tab is both control and
// blank, so it must meet the control test first to become kCharClassBlankControl.
int32 ClassOfTypes(const platform::CharTypes &t, uInt32 c) {
  if (t.type1 & platform::kCharTypeControl)
    return (t.type1 & platform::kCharTypeBlank) ? kCharClassBlankControl : kCharClassControl;
  if (t.type1 & (platform::kCharTypeBlank | platform::kCharTypeSpace)) return kCharClassBlank;
  if (t.type1 & platform::kCharTypeDigit) return kCharClassDigit;
  if (t.type1 & platform::kCharTypePunct) {
    if ((t.type3 & platform::kCharExtLexical) && c != '/' && c != ':' && c != '\\') return kCharClassLetter;
    const bool joinsNumbers = t.type2 == platform::kCharBidiEuropeanSeparator ||
                              t.type2 == platform::kCharBidiEuropeanTerminator ||
                              t.type2 == platform::kCharBidiCommonSeparator;
    return joinsNumbers ? kCharClassNumberSeparator : kCharClassPunctuation;
  }
  const bool halfWidth = t.type3 & platform::kCharExtHalfWidth;
  // Kana come before the letter test, since a kana character that also carries an alphabetic or
  // lexical bit would otherwise end as kCharClassLetter.
  if (t.type3 & platform::kCharExtKatakana) return halfWidth ? kCharClassHalfWidthKatakana : kCharClassKatakana;
  if (t.type3 & platform::kCharExtHiragana) return halfWidth ? kCharClassHalfWidthHiragana : kCharClassHiragana;
  if ((t.type1 & platform::kCharTypeAlpha) || (t.type3 & (platform::kCharExtAlpha | platform::kCharExtLexical)))
    return kCharClassLetter;
  return kCharClassOther;
}

// A block of count items on the stack when it is small, else in the heap.
template <typename T>
class ClassScratch {
 public:
  // 128 items still fit on the stack, 129 go to the heap. When the allocation fails items() is
  // null, so callers test it before use.
  explicit ClassScratch(int32 count)
      : heap_(count > kClassStackCharacters ? DSNewPtr(sizeof(T) * size_t(count)) : nullptr),
        items_(count > kClassStackCharacters ? reinterpret_cast<T *>(heap_) : stack_) {}
  ~ClassScratch() {
    if (heap_) DSDisposePtr(heap_);
  }
  // A copy would dispose the same heap block twice, or point into the other object's stack_.
  ClassScratch(const ClassScratch &) = delete;
  ClassScratch &operator=(const ClassScratch &) = delete;
  T *items() const { return items_; }

 private:
  T stack_[kClassStackCharacters];
  // Must stay declared before items_, whose initialiser reads it.
  UPtr heap_;
  T *items_;
};
}  // namespace

// Answers how many classes were written, at most count; 0 also stands for an offset outside the
// text or a failed allocation. The font at offset is applied to the whole range, so callers keep
// the range within one run.
int32 TXCharClasses(TextRecHandle record, int32 offset, int32 count, int32 *classes) {
  const int32 length = textrec::TextLength(record);
  if (count <= 0 || offset < 0 || offset >= length) return 0;
  const FontIndex font = TRunAt(record, offset)->font;
  const uInt8 *bytes = textrec::TextBytes(record) + offset;
  const int32 available = length - offset;
  ClassScratch<platform::CharTypes> types(count);
  if (!types.items()) return 0;

  if (TextCharKindOf(font) == TextCharKind::kUnicode) {
    // Only whole units count: 7 bytes left give 3 units, and the last byte gets no class.
    const int32 n = std::min(count, available / 2);
    ClassScratch<char16_t> units(n);
    if (!units.items()) return 0;
    std::memcpy(units.items(), bytes, size_t(n) * 2);  // the run's units need not be aligned
    platform::CharTypesOfWide(units.items(), size_t(n), types.items());
    for (int32 i = 0; i < n; ++i) classes[i] = ClassOfTypes(types.items()[i], units.items()[i]);
    return n;
  }
  const bool bytewise = TextCharKindOf(font) == TextCharKind::kSingleByte;
  const int32 n =
      int32(platform::CharTypesOfCodePage(bytes, size_t(available), types.items(), size_t(count), bytewise));
  // Classes are indexed by character but the text by byte, so at moves separately: after a
  // double-byte character, i is 1 and at is 2. The byte handed on is the first of its character.
  int32 at = 0;
  for (int32 i = 0; i < n; ++i) {
    classes[i] = ClassOfTypes(types.items()[i], bytes[at]);
    at = TextStepForward(bytes, at, available, font);
  }
  return n;
}
