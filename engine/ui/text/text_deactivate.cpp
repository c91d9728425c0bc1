// Making the active text inactive.
#include "ui/text/text_layout_parts.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

void TDeactivate(TextRecHandle record, Bool32 draw) {
  if (!textrec::BeginOperation(record)) return;
  uInt32 &flags = textrec::Flags(record);
  if (!(flags & kTextRecActive)) return;
  if (draw) {
    if (textrec::Mode(record) & kTextModeKeepHighlight) flags |= kTextRecHighlightShown;
  }
  flags &= ~kTextRecActive;
  const bool ownerRedraws =
      textrec::Background(record) == kDTransparent || (textrec::Mode(record) & kTextModeOwnerDrawn);
  if (draw && !(flags & kTextRecCollapsed) && ownerRedraws) {
    const Rect rect = textlayout::RectWithScrollBars(record);
    WInvalRect(WCurrentPortWindow(), &rect);
  }
}
