// Making text records: a new record from bytes.
#include <cstring>

#include "ui/fonts/font_table.h"
#include "ui/text/text_record_fields.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/text_layout.h"
#include "zr/text_record.h"

using namespace textrec;

TextRecHandle TNew(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, DColor textColour,
                   DColor background) {
  gTextStatus = 0;
  if (length < 0 || (length > 0 && !bytes)) length = 0;
  const bool unicode = length > 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  if (unicode) {
    bytes += 2;
    length -= 2;
  }
  TextRecHandle record = DSNewHClr(size_t(kTextRecRunsAt));
  auto text = reinterpret_cast<LStrHandle>(AZNewHandle(offsetof(LStr, str) + size_t(length)));
  if (!record || !text) {
    if (record) DSDisposeHandle(record);
    if (text) AZDisposeHandle(reinterpret_cast<UHandle>(text));
    return nullptr;
  }
  (**text).cnt = length;
  if (length) std::memcpy((**text).str, bytes, size_t(length));
  font = FontOrAppFont(font);
  Flags(record) = (mode & kTextModeKeepHighlight) ? kTextRecHighlightShown : 0;
  Mode(record) = ModeWithoutBarsIfFitted(mode);
  Text(record) = text;
  Background(record) = StoredBackground(background);
  HeaderRun(record) = TextRun{0, unicode ? TUnicodeVariant(font) : FontAddRef(font), textColour};
  const Rect view = rect ? *rect : Rect{0, 0, 0, 0};
  TXSetViewRect(record, &view);
  return record;
}
