// The text of a text record as a whole: reading the record's own handle,
// replacing, inserting, and asking whether it is blank.
#include <cstring>
#include <string>

#include "platform/locale/wide_text.h"
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_layout.h"
#include "zr/text_record.h"
#include "zr/text_style_runs.h"

// Reads, replaces and extends a record's text and tests it for blankness. TSetWideText converts
// its input and ends in TReplaceText, which resizes the text handle, reduces the styles to one,
// fits the selection to the new length and marks the record changed. Replacing and inserting both
// drop the typing state through ForgetTypingState.
LStrHandle TGetText(TextRecHandle record) {
  gTextStatus = 0;
  if (!record) {
    DAbort("TGetText:  passed null Text");
    return nullptr;
  }
  return textrec::Text(record);
}

namespace textops {

// Gives the whole text the style of its first run: the header run takes
// run 0's font (with its reference) and colour, the other runs' fonts go.
void KeepFirstRunStyle(TextRecHandle record) {
  const int32 count = textrec::RunCount(record);
  if (count == 0) return;
  TextRun &header = textrec::HeaderRun(record);
  // The header's own font is released before run 0 overwrites it. Run 0's reference moves along
  // with the copy, which is why the loop below starts at 1.
  TDisposeFont(header.font);
  header = textrec::Runs(record)[0];
  header.start = 0;
  for (int32 i = 1; i < count; ++i) TDisposeFont(textrec::Runs(record)[i].font);
  textrec::RunCount(record) = 0;
  TXNormalizeRuns(record);
}

// The edits of a caller forget a pending hex digit and a word selection.
void ForgetTypingState(TextRecHandle record) {
  textrec::ClearGoalH(record);
  textrec::Flags(record) &= ~uInt32(kTextRecHexPending | kTextRecWordSelecting);
}

}  // namespace textops

// Styles and selection are touched only once the handle has its new size, so a failed allocation
// returns before them. Null bytes are accepted only with length 0.
MgErr TReplaceText(TextRecHandle record, const uInt8 *bytes, int32 length) {
  if (!textrec::BeginOperation(record)) return kErrArg;
  if (length < 0 || (length > 0 && !bytes)) return kErrArg;
  LStrHandle text = textrec::Text(record);
  const int32 oldLength = textrec::TextLength(record);
  // Identical text returns early, keeping the style runs, selection and typing state as they are.
  if (text && oldLength == length && (length == 0 || std::memcmp((**text).str, bytes, size_t(length)) == 0))
    return kErrNone;
  const int32 size = int32(offsetof(LStr, str)) + length;
  if (!text) {
    text = reinterpret_cast<LStrHandle>(AZNewHandle(size_t(size)));
    if (!text) return kErrMemFull;
    textrec::Text(record) = text;
  } else if (const MgErr err = AZSetHandleSize(reinterpret_cast<UHandle>(text), size)) {
    return err;
  }
  (**text).cnt = length;
  if (length) std::memmove((**text).str, bytes, size_t(length));

  textops::KeepFirstRunStyle(record);
  int32 &start = textrec::SelStart(record);
  int32 &end = textrec::SelEnd(record);
  // A selection that reached the old end grows with the text: 4..10 of 10 bytes becomes 4..15 when
  // 15 replace them. A caret at 10 stays there.
  if (length > oldLength && start != end && end == oldLength) end = length;
  if (start < 0) start = 0;
  // Start is settled before end, which is then held between start and length: 4..10 cut to 3 bytes
  // becomes 3..3.
  if (start > length) start = length;
  if (end < start) end = start;
  if (end > length) end = length;
  TXMarkChanged(record, -1, 0, 0);
  textops::ForgetTypingState(record);
  return kErrNone;
}

// The block is an int32 byte count in machine order, then 16-bit units. An odd last byte is
// dropped: a count of 7 gives 3 units.
MgErr TSetWideText(TextRecHandle record, const uInt8 *block) {
  if (!record || !block) return kErrArg;
  int32 length;
  std::memcpy(&length, block, sizeof length);
  if (length < 0) return kErrArg;
  const size_t units = size_t(length) / 2;
  std::u16string wide(units, u'\0');
  if (units) std::memcpy(wide.data(), block + sizeof length, 2 * units);
  const std::string bytes = platform::WideToCodePage(wide.data(), units);
  return TReplaceText(record, reinterpret_cast<const uInt8 *>(bytes.data()), int32(bytes.size()));
}

MgErr TInsert(TextRecHandle record, const uInt8 *bytes, int32 length) {
  if (!textrec::BeginOperation(record)) return kErrArg;
  const MgErr err = TXInsertBytes(record, bytes, length, 1);
  textops::ForgetTypingState(record);
  return err;
}

// Empty text and a refused record both count as blank.
Bool32 TIsBlank(TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return 1;
  const uInt8 *bytes = textrec::TextBytes(record);
  const int32 length = textrec::TextLength(record);
  for (int32 i = 0; i < length; ++i) {
    switch (bytes[i]) {
      case ' ':
      case '\t':
      case '\n':
      case '\f':
      case '\r':
      case '\b': break;
      default: return 0;
    }
  }
  return 1;
}

void TRecalc(TextRecHandle record) {
  if (!textrec::BeginOperation(record)) return;
  TXMarkChanged(record, -1, 0, 0);
}
