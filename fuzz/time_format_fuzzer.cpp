// libFuzzer target: the input up to its first NUL is a display format
// string and, at once, a time sub-format; the rest is text to read with
// it. Every walk, check, expansion, writer and reader of format strings
// and time formats runs over it.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/leak_guard.h"
#include "manager/format/format_internal.h"
#include "manager/time_format/time_format_internal.h"
#include "zr/memory.h"
#include "zr/sub_string.h"
#include "zr/thread.h"
#include "zr/time.h"
#include "zr/time_format.h"

namespace {

// Only codes T and t are expanded; other codes and stretches that are no code are stepped over.
// The format is walked whatever IsValid answers, so malformed strings reach the iterator too.
void WalkFormatString(const uInt8 *format, int32 length, const ZRStrSpan &text) {
  FormatCodeIter iter(format, length);
  (void)iter.IsValid();
  int32 steps = 0;
  // A negative result from Rewind or Next ends the walk, as does More turning false; the step cap
  // bounds it if neither happens.
  for (int32 r = iter.Rewind(); r >= 0 && iter.More() && steps < 4096; r = iter.Next(), ++steps) {
    if (!iter.AtCode() || (iter.Code() != 'T' && iter.Code() != 't')) continue;
    (void)iter.Precision();
    ZRInlineSubString expanded;
    (void)FormatValueByCode(&iter, &text, 3725.5, &expanded);
    (void)FormatValueByCode(&iter, nullptr, -59.5, &expanded);
  }
}

// The absolute parser, the relative parser, the writer and the reader each take the same
// subFormat, so one input exercises all four.
void UseSubFormat(const ZRStrSpan &subFormat, const ZRStrSpan &text) {
  TimeFormatParser parser(subFormat);
  (void)parser.AllTokensParse(true);
  (void)parser.TextMatches(text);
  int32 start = 0, end = 0, count = 0;
  (void)parser.FindField(text, text.Length() / 2, &start, &end, &count);

  RelTimeFormatParser relative(subFormat);
  if (relative.IsValidFormat()) {
    static const uInt8 kNoText = 0;
    // An empty input may have a null data pointer; the static byte then gives a real address, with
    // end equal to cursor because the length is 0.
    const uInt8 *cursor = text.Data() ? text.Data() : &kNoText;
    const uInt8 *end = cursor + text.Length();
    // One cursor serves the whole walk, so a code starts reading where the call before it left the
    // cursor. A failed read does not end the loop.
    for (int32 r = relative.Rewind(); r >= 0 && relative.More(); r = relative.Next()) {
      uInt8 code;
      double value;
      (void)relative.TextIter(&cursor, end, &code, &value);
    }
  }

  ZRInlineSubString written;
  // The later stamps hold words above 2147483647, the largest int32, such as 3000000000.
  const QJTime stamps[] = {{0, 0, 0, 0}, {0, 0x80000000u, 3000000000u, 0}, {0, 0, 0xFFFFFFFFu, 0xFFFFFFFFu}};
  for (const QJTime &stamp : stamps) (void)FormatAbsTime(subFormat, stamp, &written, false, 20);

  QJTime read = stamps[1];
  int32 offset = 0;
  (void)TextToAbsTimeCore(subFormat, text, &offset, &read);
  ZRInlineSubString expanded;
  // With no iterator, the sub-format is expanded by itself, and the result is read as a format
  // only on success. The offset goes back to 0 so that this second reading also covers the text
  // from its start.
  if (FormatValueByCode(nullptr, &subFormat, 0, &expanded) == 0) {
    offset = 0;
    (void)TextToAbsTimeCore(expanded, text, &offset, &read);
  }
}

void FuzzOne(const uint8_t *data, size_t size) {
  // Runs once per process; if a step fails, started stays false and every later input returns at
  // once.
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    return TimeMgrInit() == 0;
  }();
  if (!started || size > 4096) return;
  size_t split = 0;
  while (split < size && data[split] != 0) ++split;
  const uInt8 *format = data;
  const int32 length = int32(split);
  // For the four bytes "T", NUL, "a", "b", split is 1, the text starts at data + 2 and its length
  // is 2. Without a NUL, split equals size, and the text is empty at data + size instead of
  // starting one byte past the end.
  const uInt8 *text = split < size ? data + split + 1 : data + size;
  const int32 textLength = int32(size - (text - data));
  const ZRStrSpan textSpan(text, textLength);
  WalkFormatString(format, length, textSpan);
  UseSubFormat(ZRStrSpan(format, length), textSpan);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(data, size); });
  return 0;
}
