// One line of wrapped text. From the line's start the line is built word
// by word: the blanks before a word join the line with the word, a word
// runs to the next blank, break character (+ , - / : \, kept in the word)
// or line end, and after each word the line so far is measured. A word
// that does not fit ends the line before it in word wrap when the line
// already holds a word; otherwise the line takes as many of the word's
// characters as fit, and at least one. A line end ends the line after its
// break characters. Fixed-pitch fonts count characters instead of
// measuring; hex display fills lines with a fixed number of bytes.
#include "ui/text/layout/text_layout_wrap_line.h"

#include <algorithm>

#include "ui/fonts/font_table.h"
#include "zr/text_chars.h"

namespace textlayout {
namespace {

// Width of the hex display of n bytes when every digit is a space wide:
// two digits a byte and a space after every second byte.
int32 CountedHexWidth(int32 spaceWidth, int32 bytes) {
  return bytes % 2 == 0 ? spaceWidth * 5 * bytes / 2 : spaceWidth * ((bytes - 1) / 2 * 5 + 2);
}

int32 CharsBetween(TextRecHandle record, RunCursor *runs, int32 from, int32 to) {
  const uInt8 *bytes = textrec::TextBytes(record);
  int32 count = 0;
  for (int32 at = from; at < to; ++count) at = TNextCharPos(bytes, at, runs->FontFor(at));
  return count;
}

class LineBreaker {
 public:
  LineBreaker(const WrapRules &rules, int32 start)
      : rules_(rules),
        record_(rules.record),
        bytes_(textrec::TextBytes(rules.record)),
        length_(textrec::TextLength(rules.record)),
        runs_(rules.record),
        start_(start) {}

  int32 Build(LineEntry *line);

 private:
  FontIndex Font(int32 at) { return runs_.FontFor(at); }
  int32 Next(int32 at) { return std::min(TNextCharPos(bytes_, at, Font(at)), length_); }
  bool Blank(int32 at) { return !rules_.password && TXIsBlank(bytes_ + at, Font(at)); }
  bool BreakAfter(int32 at) { return !rules_.password && TXIsBreakAfter(bytes_ + at, Font(at)); }
  bool LineEnd(int32 at) { return TXIsLineEnd(bytes_ + at, Font(at)); }
  // Width of the line from its measuring origin to `to`, holding chars
  // characters from there.
  int32 Width(int32 to, int32 chars) {
    if (rules_.fixedPitch) return chars > 0 ? rules_.overhang + chars * rules_.advance : 0;
    return MeasureSpan(record_, origin_, to - origin_, nullptr);
  }
  bool AfterSoftBreak();
  void Finish(LineEntry *line, int32 contentEnd, int32 wordsEnd);

  const WrapRules &rules_;
  TextRecHandle record_;
  const uInt8 *bytes_;
  int32 length_;
  RunCursor runs_;
  int32 start_;
  int32 origin_ = 0;  // where measuring starts: after the leading blanks of a right-justified wrapped line
};

bool LineBreaker::AfterSoftBreak() {
  if (start_ == 0) return false;
  const int32 before = TXStepChar(record_, start_, -1);
  return !TXLineEndAt(record_, bytes_ + before);
}

void LineBreaker::Finish(LineEntry *line, int32 contentEnd, int32 wordsEnd) {
  *line = LineEntry{origin_, 0, 0, 0, 0};
  TXMeasureRange(record_, line, contentEnd - origin_);
  line->start = start_;
  if (rules_.fixedPitch) {
    line->width = int16(Width(contentEnd, CharsBetween(record_, &runs_, origin_, contentEnd)));
    line->widthWithoutBlanks = int16(Width(wordsEnd, CharsBetween(record_, &runs_, origin_, wordsEnd)));
  } else {
    line->widthWithoutBlanks = wordsEnd >= contentEnd ? line->width : int16(Width(wordsEnd, 0));
  }
}

int32 LineBreaker::Build(LineEntry *line) {
  int32 at = start_;
  // Right-justified text: the blanks after a soft break start the next
  // line but take no width there, so that every line's last word meets
  // the right edge.
  if (rules_.rightJustified && AfterSoftBreak())
    while (at < length_ && Blank(at)) at = Next(at);
  origin_ = at;
  int32 chars = 0;           // characters from the origin to at
  int32 wordsEnd = origin_;  // the end of the last word the line took
  bool tookWord = false;
  for (;;) {
    while (at < length_ && Blank(at)) at = Next(at), ++chars;
    if (at >= length_) {
      Finish(line, length_, wordsEnd);
      return length_;
    }
    if (LineEnd(at)) {
      Finish(line, at, wordsEnd);
      return SkipLineEnd(record_, at, &runs_);
    }
    const int32 wordStart = at, charsAtWord = chars;
    for (int32 scanned = 0; at < length_ && scanned < rules_.width && !LineEnd(at) && !Blank(at); ++scanned) {
      const bool breakAfter = BreakAfter(at);
      at = Next(at), ++chars;
      if (breakAfter) break;
    }
    if (Width(at, chars) <= rules_.width) {
      tookWord = true;
      wordsEnd = at;
      continue;
    }
    if (rules_.wordWrap && tookWord) {
      // The blanks after the last word stay on this line, unless the text
      // is right-justified: then they start the next one.
      const int32 end = rules_.rightJustified ? wordsEnd : wordStart;
      Finish(line, end, wordsEnd);
      return end;
    }
    // Fill with the word's characters while they fit; at least one.
    int32 end = wordStart, count = charsAtWord;
    while (end < at) {
      const int32 next = Next(end);
      if (Width(next, count + 1) > rules_.width) break;
      end = next, ++count;
    }
    if (end == start_) end = Next(start_);
    Finish(line, end, end > wordStart ? end : wordsEnd);
    return end;
  }
}

int32 BreakHexLine(const WrapRules &rules, int32 start, LineEntry *line) {
  const TextRecHandle record = rules.record;
  const int32 length = textrec::TextLength(record);
  const int32 remaining = length - start;
  int32 bytes = rules.hexBytes;
  // A text of one byte more than a line holds goes on one line when the
  // extra byte's two digits still fit.
  if (start == 0 && remaining == bytes + 1 && rules.width >= rules.spaceWidth * (5 * bytes / 2 + 2)) bytes += 1;
  bytes = std::min(bytes, remaining);
  auto measured = [&](int32 n) { return MeasureSpan(record, start, n, nullptr); };
  if (!rules.hexCounted) {
    if (measured(bytes) <= rules.width) {
      while (bytes + 2 <= remaining && measured(bytes + 2) <= rules.width) bytes += 2;
    } else {
      while (bytes > 1 && measured(bytes) > rules.width) bytes = std::max(1, bytes - 2);
    }
  }
  *line = LineEntry{start, 0, 0, 0, 0};
  TXMeasureRange(record, line, bytes);
  if (rules.hexCounted) line->width = int16(CountedHexWidth(rules.spaceWidth, bytes));
  line->widthWithoutBlanks = line->width;
  return start + bytes;
}

}  // namespace

WrapRules WrapRulesFor(TextRecHandle record, int32 width) {
  const uInt32 mode = textrec::Mode(record);
  WrapRules rules{};
  rules.record = record;
  rules.width = width;
  rules.wordWrap = textrec::Kind(record) == kTextKindWordWrap;
  rules.password = mode & kTextModePassword;
  rules.rightJustified = (mode & kTextModeJustifyMask) == kTextModeJustifyRight;
  rules.hex = mode & kTextModeHex;
  const FontIndex font = FontOrAppFont(FontAt(record, 0));
  FontMeasureWidths(font);
  const FontEntry entry = *FontEntryAt(font);
  const bool unicode = entry.flags & kFontFlagUnicode;
  if (rules.hex) {
    static const uInt8 kSpace[2] = {' ', 0};
    TextSize size{};
    TTextSize(kSpace, unicode ? 2 : 1, font, &size);
    rules.spaceWidth = std::max<int32>(size.width, 1);
    rules.hexBytes = std::max(1, (2 * width / (5 * rules.spaceWidth)) & ~1);
    rules.hexCounted = entry.fixedWidth != 0 || (entry.flags & kFontFlagHexAsSpace);
  } else if (textrec::RunCount(record) <= 1 && entry.fixedWidth) {
    // The advance and overhang come from two characters measured together.
    static const uInt8 kPair[] = {'Z', 'R'};
    static const uInt8 kPairUnicode[] = {'Z', 0, 'R', 0};
    TextSize size{};
    TTextSize(unicode ? kPairUnicode : kPair, unicode ? 4 : 2, font, &size);
    rules.fixedPitch = true;
    rules.advance = std::max(1, size.width - entry.fixedWidth);
    rules.overhang = 2 * entry.fixedWidth - size.width;
  }
  return rules;
}

int32 BreakWrappedLine(const WrapRules &rules, int32 start, LineEntry *line) {
  if (rules.hex) return BreakHexLine(rules, start, line);
  return LineBreaker(rules, start).Build(line);
}

}  // namespace textlayout
