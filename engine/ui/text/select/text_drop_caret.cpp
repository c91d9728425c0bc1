// The drop caret: while something is dragged over a text, a caret shows
// where it would land. It is drawn by inversion like the normal caret, in
// the drop window, by lending the record's selection the drop offset for
// the moment of drawing; its drawn state keeps it from being inverted
// twice. The normal caret pauses meanwhile.
#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/select/text_select_parts.h"
#include "zr/text_draw.h"
#include "zr/text_edit.h"
#include "zr/window_port.h"

namespace {

struct DropState {
  TextRecHandle text = nullptr;
  WindHandle window = 0;
  int32 offset = 0;
  bool drawn = false;
};
DropState gDrop;

void InvertDropCaret() {
  if (!gDrop.text || !textrec::LineTable(gDrop.text) || (textrec::Flags(gDrop.text) & kTextRecCollapsed)) return;
  WSetupRec setup{};
  if (gDrop.window) WSetup(gDrop.window, &setup);
  const int32 start = textrec::SelStart(gDrop.text), end = textrec::SelEnd(gDrop.text);
  textrec::SelStart(gDrop.text) = textrec::SelEnd(gDrop.text) = gDrop.offset;
  TXHiliteRange(gDrop.text, gDrop.offset, 0, gDrop.offset, 0, 0);
  textrec::SelStart(gDrop.text) = start;
  textrec::SelEnd(gDrop.text) = end;
  if (gDrop.window) WRestore(&setup);
  gDrop.drawn = !gDrop.drawn;
}

int32 DropOffsetAt(TextRecHandle record, int32 point) {
  return TXPointToOffset(record, point, kTXHitPinToView, nullptr);
}

}  // namespace

int32 TXShowDropCaret(TextRecHandle record, int32 point, WindHandle window) {
  if (!record || record == gDrop.text) return 0;
  if (gDrop.drawn) InvertDropCaret();
  TXEnsureLayout(record);
  const TextRecHandle caret = TXCaretText();
  TXStopBlink(!caret || textrec::SelStart(caret) == textrec::SelEnd(caret));
  gDrop = DropState{record, window, DropOffsetAt(record, point), false};
  InvertDropCaret();
  return 0;
}

void TXMoveDropCaret(TextRecHandle record, int32 point) {
  if (!record || record != gDrop.text) return;
  const int32 offset = DropOffsetAt(record, point);
  if (offset == gDrop.offset) return;
  if (gDrop.drawn) InvertDropCaret();
  gDrop.offset = offset;
  InvertDropCaret();
}

int32 TXHideDropCaret(void) {
  if (gDrop.drawn) InvertDropCaret();
  gDrop = DropState{};
  TXRestartBlink(textops::kFirstBlinkMs);
  return 0;
}

int32 TXGetDropOffset(void) { return gDrop.offset; }
