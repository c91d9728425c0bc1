// Making text records: a new record from bytes.
#include <cstring>

#include "ui/fonts/font_table.h"
#include "ui/text/text_record_fields.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/text_layout.h"
#include "zr/text_record.h"

TextRecHandle TNew(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, DColor textColour,
                   DColor background) {
  gTextStatus = 0;
  // A negative length or a missing buffer gives an empty text, so the copy below never reads from
  // null.
  if (length < 0 || (length > 0 && !bytes)) length = 0;
  // A leading FF FE marks the text as Unicode and is not stored: FF FE 41 00 with length 4 leaves
  // the two bytes 41 00. The mark alone, with length 2, fails the test and is kept as two plain
  // bytes.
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
  textrec::Flags(record) = (mode & kTextModeKeepHighlight) ? uInt32(kTextRecHighlightShown) : 0u;
  textrec::Mode(record) = textrec::ModeWithoutBarsIfFitted(mode);
  textrec::Text(record) = text;
  textrec::Background(record) = textrec::StoredBackground(background);
  textrec::HeaderRun(record) = TextRun{0, unicode ? TUnicodeVariant(font) : FontAddRef(font), textColour};
  const Rect view = rect ? *rect : Rect{0, 0, 0, 0};
  TXSetViewRect(record, &view);
  return record;
}

namespace textops {

// One more reference on each font of a copied record; a bad font becomes
// the app font.
void HoldCopiedFonts(TextRecHandle copy) {
  TextRun &header = textrec::HeaderRun(copy);
  // The block copy repeats the font numbers without counting them. TDispose releases one reference
  // for the header run and one for each style run, so the copy must hold its own.
  header.font = FontAddRef(FontOrAppFont(header.font));
  TextRun *runs = textrec::Runs(copy);
  for (int32 i = 0, n = textrec::RunCount(copy); i < n; ++i) runs[i].font = FontAddRef(FontOrAppFont(runs[i].font));
}

}  // namespace textops

TextRecHandle TDuplicate(TextRecHandle record, Bool32 shareText) {
  if (!textrec::BeginOperation(record)) return nullptr;
  UHandle copy = record;
  if (DSHandToHand(&copy) != kErrNone) return nullptr;
  LStrHandle text = textrec::Text(record);
  if (shareText) {
    // The flag keeps TDispose from freeing the text with the copy; the shared handle must
    // therefore outlive the copy.
    textrec::Flags(copy) |= kTextRecSharedText;
  } else {
    if (text) {
      UHandle own = reinterpret_cast<UHandle>(text);
      if (AZHandToHand(&own) != kErrNone) {
        // Only the block is freed: its line table and fonts are still the source's, and TDispose
        // would release them.
        DSDisposeHandle(copy);
        return nullptr;
      }
      text = reinterpret_cast<LStrHandle>(own);
    }
    textrec::Text(copy) = text;
    textrec::Flags(copy) &= ~kTextRecSharedText;
  }
  // The copied handle is the source's table, which both records would otherwise free; with null,
  // TXEnsureLayout lays the copy out anew.
  textrec::LineTable(copy) = nullptr;
  uInt32 &flags = textrec::Flags(copy);
  flags &=
      ~uInt32(kTextRecActive | kTextRecSuspended | kTextRecHexPending | kTextRecWordSelecting | kTextRecHighlightShown);
  if (textrec::Mode(copy) & kTextModeKeepHighlight) flags |= kTextRecHighlightShown;
  textops::HoldCopiedFonts(copy);
  return copy;
}
