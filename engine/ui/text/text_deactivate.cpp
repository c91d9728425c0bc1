// Making the active text inactive. The caret and its blinking belong to
// text activation; here the text gives up the active flag and leaves the
// screen right: its highlight shown only when its mode keeps it, and a
// text its owner redraws invalidated.
#include "ui/text/layout/text_layout_parts.h"
#include "zr/text_draw.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace textops {

// Inverts the record's selection on the screen and flips its shown flag.
void ToggleHighlight(TextRecHandle record) {
  const uInt32 flags = textrec::Flags(record);
  TXHiliteRange(record, textrec::SelStart(record), (flags & kTextRecAnchorAtLineStart) != 0, textrec::SelEnd(record),
                (flags & kTextRecCaretAtLineStart) != 0, 0);
  textrec::Flags(record) ^= kTextRecHighlightShown;
}

}  // namespace textops

void TDeactivate(TextRecHandle record, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return;
  if (!(textrec::Flags(record) & kTextRecActive)) return;
  const bool collapsed = textrec::Flags(record) & kTextRecCollapsed;
  if (draw && !collapsed) {
    TXEnsureLayout(record);
    const bool keep = textrec::Mode(record) & kTextModeKeepHighlight;
    const bool shown = textrec::Flags(record) & kTextRecHighlightShown;
    if (keep != shown) textops::ToggleHighlight(record);
  }
  textrec::Flags(record) &= ~kTextRecActive;
  const bool ownerRedraws =
      textrec::Background(record) == kDTransparent || (textrec::Mode(record) & kTextModeOwnerDrawn);
  if (draw && !collapsed && ownerRedraws) {
    const Rect rect = textlayout::RectWithScrollBars(record);
    WInvalRect(WCurrentPortWindow(), &rect);
  }
}
