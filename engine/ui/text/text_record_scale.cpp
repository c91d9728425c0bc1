// Scaled copies of text records, for printing and zooming: rects mapped
// between two rects and fonts scaled to draw the same text in the mapped
// size.
#include "ui/text/layout/text_layout_parts.h"
#include "zr/debug.h"
#include "zr/fonts.h"
#include "zr/geometry.h"

namespace textops {

// Replaces a font slot's font by its scaled form, giving back the old
// reference.
void ScaleFontSlot(FontIndex *slot, const Rect *from, const Rect *to, const uInt8 *bytes, int32 length) {
  const FontIndex old = *slot;
  *slot = TScaleFont(old, from, to, bytes, length);
  TDisposeFont(old);
}

}  // namespace textops

TextRecHandle TScaleText(TextRecHandle record, const Rect *from, const Rect *to) {
  if (!textrec::BeginOperation(record)) return nullptr;
  TextRecHandle copy = TDuplicate(record, 0);
  if (!copy) {
    DWarn("Failed to TDuplicate text in TScaleText");
    return nullptr;
  }
  if (textrec::Flags(copy) & kTextRecCollapsed) return copy;
  textrec::Flags(copy) |= kTextRecScaledCopy;
  TXMarkChanged(copy, -1, 0, 0);

  DMapRect(&textrec::ViewRect(copy), from, to);
  Rect dest;
  LRectToRect(&textrec::DestRect(copy), &dest);
  DMapRect(&dest, from, to);
  textrec::DestRect(copy) = LRect{dest.top, dest.left, dest.bottom, dest.right};

  int32 vBarWidth = 0, hBarHeight = 0;
  textlayout::ScrollBarSizes(textrec::Mode(copy), &vBarWidth, &hBarHeight);
  Rect bars{0, 0, int16(hBarHeight), int16(vBarWidth)};
  DMapRect(&bars, from, to);
  textrec::SelStart(copy) = bars.right - bars.left;
  textrec::SelEnd(copy) = bars.bottom - bars.top;

  // The fonts measure the text itself; the text handle does not move while
  // fonts are made.
  const uInt8 *bytes = textrec::TextBytes(copy);
  const int32 length = textrec::TextLength(copy);
  textops::ScaleFontSlot(&textrec::HeaderRun(copy).font, from, to, bytes, length);
  for (int32 i = 0, n = textrec::RunCount(copy); i < n; ++i)
    textops::ScaleFontSlot(&textrec::Runs(copy)[i].font, from, to, bytes, length);
  return copy;
}
