// Giving characters of a text record a run of their own in the Unicode or
// plain form of a font, as typing does when a character's encoding
// differs from the run it is typed into.
#include "ui/text/style_runs/style_run_table.h"
#include "zr/fonts.h"
#include "zr/text_layout.h"

MgErr TXInsertCharRun(TextRecHandle record, int32 offset, int32 length, FontIndex font, Bool32 unicode) {
  const int32 textLength = textrec::TextLength(record);
  if (offset < 0 || length <= 0 || offset > textLength - length) return kErrArg;
  int32 first, last;
  if (MgErr err = CreateSpaceForFRs(record, 0, offset, offset + length, &first, &last)) return err;
  for (int32 i = first; i <= last; ++i) {
    const FontIndex old = textrec::Runs(record)[i].font;
    const FontIndex variant = unicode ? TUnicodeVariant(font) : TPlainVariant(font);
    textrec::Runs(record)[i].font = variant;
    TDisposeFont(old);
  }
  TXMarkChanged(record, offset, length, length);
  TXNormalizeRuns(record);
  return kErrNone;
}
