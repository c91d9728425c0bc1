// Inserting bytes at the selection of a text record. All the memory the
// insertion needs (the text's and the runs' room) is had before the
// selection is deleted, so an insertion that cannot be made leaves the
// text and the selection as they were.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/locale/wide_text.h"
#include "ui/text/style_runs/style_run_table.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/text_layout.h"

namespace {
constexpr int32 kGrowSpareBytes = 4096;
constexpr int32 kTextCountBytes = int32(sizeof(int32));

// Makes the text handle hold at least bytes of text, with the spare room
// the record asks for when it must grow.
MgErr EnsureTextRoom(TextRecHandle record, int64_t bytes) {
  const int64_t spare = (textrec::Flags(record) & kTextRecGrowSpare) ? kGrowSpareBytes : 0;
  if (bytes + kTextCountBytes + spare > INT32_MAX) return kErrMemFull;
  const UHandle text = reinterpret_cast<UHandle>(textrec::Text(record));
  if (AZGetHandleSize(text) >= kTextCountBytes + bytes) return kErrNone;
  return AZSetHandleSize(text, int32(kTextCountBytes + bytes + spare));
}

bool StartsWithByteOrderMark(const uInt8 *bytes, int32 length) {
  return length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
}

// Turns the run at the offset into UTF-16 and answers where the offset's
// character now starts. A run that cannot be converted stays as it was.
int32 ConvertRunAt(TextRecHandle record, int32 offset) {
  const int32 count = textrec::RunCount(record);
  const int32 run = count == 0 ? 0 : GetFontRunIndex(record, offset);
  const int32 runStart = count == 0 ? 0 : textrec::Runs(record)[run].start;
  std::u16string before;
  int error = 0;
  const bool measured =
      platform::CodePageToWide(textrec::TextBytes(record) + runStart, size_t(offset - runStart), &before, &error);
  const int32 length = textrec::TextLength(record);
  if (TXConvertRunToUnicode(record, run) != kErrNone || !measured || textrec::TextLength(record) == length)
    return offset;
  return runStart + int32(before.size() * sizeof(char16_t));
}
}  // namespace

MgErr TXInsertBytes(TextRecHandle record, const uInt8 *bytes, int32 length, Bool32 useTypingStyle) {
  if (!textrec::Text(record) || length < 0 || (length > 0 && !bytes)) return kErrArg;
  const bool byteOrderMark = StartsWithByteOrderMark(bytes, length);
  if (byteOrderMark) {
    bytes += 2;
    length -= 2;
  }
  int32 start, end;
  textruns::SelectionRange(record, &start, &end);
  // The room: the text that stays and the bytes; a run turned into UTF-16
  // takes at most one more byte for each of its bytes. Runs: two more for
  // the inserted bytes' own style.
  const int64_t kept = int64_t(textrec::TextLength(record)) - (end - start);
  if (MgErr err = EnsureTextRoom(record, kept + length + (byteOrderMark ? kept : 0))) return err;
  const int32 runs = textrec::RunCount(record);
  if (useTypingStyle && runs > 0) {
    if (MgErr err = textruns::Reserve(record, runs + 2)) return err;
  }

  textruns::DeleteRange(record, start, end);
  if (byteOrderMark) start = ConvertRunAt(record, start);
  const int32 textLength = textrec::TextLength(record);
  // Only a conversion beyond the room counted above can fail here.
  if (MgErr err = EnsureTextRoom(record, int64_t(textLength) + length)) return err;
  TXMarkChanged(record, start, 0, length);
  LStrHandle text = textrec::Text(record);
  memmove((**text).str + start + length, (**text).str + start, size_t(textLength - start));
  if (length > 0) memcpy((**text).str + start, bytes, size_t(length));
  (**text).cnt = textLength + length;

  // A run that starts at the insertion keeps the bytes when it has the
  // typing style; otherwise they join the run before.
  const TextRun typing = textrec::HeaderRun(record);
  for (int32 i = 0; i < textrec::RunCount(record); ++i) {
    TextRun &run = textrec::Runs(record)[i];
    if (run.start > start || (run.start == start && !textruns::SameStyle(run, typing))) run.start += length;
  }
  textrec::SelStart(record) = textrec::SelEnd(record) = start + length;

  MgErr err = kErrNone;
  if (useTypingStyle && length > 0 && textrec::RunCount(record) > 0 &&
      !textruns::SameStyle(textrec::Runs(record)[GetFontRunIndex(record, start)], typing)) {
    // The run room was had above, so the split cannot fail.
    err = textruns::RestyleRange(record, start, start + length, typing, [&](const TextRun &run) {
      TextRun changed = run;
      changed.font = TApplyFontChange(run.font, typing.font, kTextRunFontMask, 0);
      changed.colour = typing.colour;
      TDisposeFont(run.font);
      return changed;
    });
  }
  if (!(textrec::Flags(record) & kTextRecGrowSpare)) {
    // Giving bytes back cannot fail; a handle that stays larger is harmless.
    (void)AZSetHandleSize(reinterpret_cast<UHandle>(text), kTextCountBytes + (**text).cnt);
  }
  TXNormalizeRuns(record);
  return err;
}
