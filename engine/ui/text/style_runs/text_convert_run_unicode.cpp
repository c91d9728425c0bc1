// Turning a style run of a text record from the code page's bytes into
// UTF-16, so that the wide characters that follow can join it.
#include <cstring>
#include <string>

#include "platform/locale/wide_text.h"
#include "ui/text/style_runs/style_run_table.h"
#include "zr/debug.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/text_layout.h"

namespace {
bool IsUnicodeFont(FontIndex font) {
  int32 style = 0;
  (void)TGetFontInfo(font, nullptr, nullptr, &style, nullptr);
  return style & kFontUnicodeRequest;
}

// The run's font slot: the header run's for a record without runs.
FontIndex &RunFont(TextRecHandle record, int32 run) {
  return textrec::RunCount(record) == 0 ? textrec::HeaderRun(record).font : textrec::Runs(record)[run].font;
}
}  // namespace

MgErr TXConvertRunToUnicode(TextRecHandle record, int32 run) {
  const int32 count = textrec::RunCount(record);
  if (count > 0 && (run < 0 || run >= count)) return kErrArg;
  const int32 length = textrec::TextLength(record);
  if (length == 0) {
    const FontIndex old = textrec::HeaderRun(record).font;
    const FontIndex unicode = TUnicodeVariant(old);
    textrec::HeaderRun(record).font = unicode;
    TDisposeFont(old);
    return kErrNone;
  }
  if (IsUnicodeFont(RunFont(record, run))) return kErrNone;

  const int32 start = count == 0 ? 0 : textrec::Runs(record)[run].start;
  const int32 end = count == 0 || run + 1 == count ? length : textrec::Runs(record)[run + 1].start;
  std::u16string wide;
  int error = 0;
  if (!platform::CodePageToWide(textrec::TextBytes(record) + start, size_t(end - start), &wide, &error)) {
    DInternalWarn("MultiByteToWideChar failed with error %d", error);
    return kErrArg;
  }
  const int32 wideBytes = int32(wide.size() * sizeof(char16_t));
  const int32 growth = wideBytes - (end - start);
  LStrHandle text = textrec::Text(record);
  // Grown only when short: an insertion may have made room beforehand.
  const int32 needed = int32(sizeof(int32)) + length + growth;
  if (AZGetHandleSize(reinterpret_cast<UHandle>(text)) < needed) {
    if (MgErr err = AZSetHandleSize(reinterpret_cast<UHandle>(text), needed)) return err;
  }
  uInt8 *bytes = (**text).str;
  memmove(bytes + end + growth, bytes + end, size_t(length - end));
  memcpy(bytes + start, wide.data(), size_t(wideBytes));
  (**text).cnt = length + growth;
  for (int32 i = run + 1; i < count; ++i) textrec::Runs(record)[i].start += growth;
  TXMarkChanged(record, start, end - start, wideBytes);

  const FontIndex old = RunFont(record, run);
  const FontIndex unicode = TUnicodeVariant(old);
  RunFont(record, run) = unicode;
  TDisposeFont(old);
  return kErrNone;
}
