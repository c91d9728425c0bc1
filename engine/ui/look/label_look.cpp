// A label in the classic look: its text in colour 25 + state, on a
// transparent background, one pixel right and down for states 1 and 2.
// The caller's record is never changed: a label that needs another colour
// or a shift is drawn through a duplicate that shares its text.
#include "ui/text/text_record_fields.h"
#include "zr/draw.h"
#include "zr/look.h"
#include "zr/text_record.h"

namespace {
// A packed point {v low, h high} one pixel right and down.
constexpr int32 kLabelShift = (1 << 16) | 1;

// Every run of the copy in the colour, the copy's selection kept.
bool RecolourWholeLabel(TextRecHandle copy, DColor colour) {
  const int32 start = textrec::SelStart(copy), end = textrec::SelEnd(copy);
  TSelectText(copy, 0, textrec::TextLength(copy));
  const DColor background = kDTransparent;
  const MgErr err = TSetColors(copy, &colour, &background, 0);
  TSelectText(copy, start, end);
  return err == kErrNone;
}
}  // namespace

void DrawSystemLabel(TextRecHandle record, int32 state) {
  if (!record) return;
  const DColor colour = SysStateColor(LookColor(25), state);
  DColor own = 0;
  TGetColors(record, &own, nullptr);
  const bool recolour = colour != own, shift = state == 1 || state == 2;
  if (!recolour && !shift) {
    TDraw(record);
    return;
  }
  TextRecHandle copy = TDuplicate(record, 1);
  if (!copy) return;
  if (!recolour || RecolourWholeLabel(copy, colour)) {
    if (shift) TOffsetRect(copy, kLabelShift);
    TDraw(copy);
  }
  TDispose(copy);
}
