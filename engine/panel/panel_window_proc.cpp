// The event procedure of a panel window: it offers every event to the
// filter procedure of a panel run as a dialog first, draws the panel on an
// update, closes the VI's window on a close request, and tells the panel's
// event structures when the mouse enters or leaves the window.
#include <cstring>

#include "zr/debug.h"
#include "zr/dialog_filter.h"
#include "zr/event_records.h"
#include "zr/objheap.h"
#include "zr/panel_core.h"
#include "zr/panel_draw.h"
#include "zr/panel_editor.h"
#include "zr/panel_windows.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {

uInt8 *PanelRoot(ObjHeap heap) {
  const int32 root = (*heap)->root;
  if (!PanelDrawHolds(heap, root, kHdrExtSize)) return nullptr;
  return reinterpret_cast<uInt8 *>(*heap) + root;
}

// Draws the panel window: the panel's content (the window has no toolbar,
// menu strip, status box or scroll bars of its own yet), clipped to the
// content when the heap asks for it.
void DrawVIWindow(const WEventRec *event, ObjHeap heap) {
  uInt8 *root = PanelRoot(heap);
  if (!root) return;
  WindHandle window = 0;
  std::memcpy(&window, root + kHdrExtWindow, sizeof window);
  if (!window) window = event->window;
  WSetupRec setup{};
  WSetup(window, &setup);
  Rect content;
  WGetRect(window, &content);
  std::memcpy(root + kHdrExtContentRect, &content, sizeof content);
  WClipState saved{};
  const bool clipped = ((*heap)->flags & kPanelHeapClipToContent) != 0;
  if (clipped) WSetClipRect(&content, &saved);
  int32 stash = 0;
  std::memcpy(&stash, root + kHdrExtStashedText, sizeof stash);
  if (stash) {
    DInternalWarn("shouldn't be any stashed text");
    std::memset(root + kHdrExtStashedText, 0, sizeof stash);
  }
  const int32 panel = PanelFrontPanelOf(heap);
  if (panel && WNeedsDraw(&content)) {
    const int32 suppressed = SuppressUndo(heap);
    (void)oDraw(heap, panel, 0, 0, kDrawNormal);
    if (suppressed) ResumeUndo(heap);
  }
  if (clipped) WRestoreClip(&saved);
  WRestore(&setup);
}

}  // namespace

int32 PanelWindowProc(WEventRec *event, intptr_t heap) {
  if (!event) return 0;
  const auto panel = reinterpret_cast<ObjHeap>(heap);
  if (panel && DlgFilterVIEvents(event, panel)) return 1;
  switch (event->kind) {
    case kEvtUpdate:
      if (panel) DrawVIWindow(event, panel);
      return 0;
    case kEvtCloseRequest: (void)CloseVIWindow(panel, 0); return 1;
    case kEvtMouseEntered:
    case kEvtMouseLeft: GeneratePanelMouseCrossing(panel, event->kind == kEvtMouseEntered ? 1 : 0); return 0;
    default: return 0;
  }
}
