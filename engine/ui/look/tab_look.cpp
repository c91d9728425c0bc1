// Notebook tabs in the classic look: the tab, its pane and the arrow
// buttons that scroll the tabs, all in colour 11; themed, the theme's tab
// item and its pane with the body three pixels in.
#include "zr/control_shapes.h"
#include "zr/look.h"

namespace {
constexpr int32 kTabSelected = 0;
constexpr int32 kTabDisabledStyle = 4;

bool TabDisabled(int32 state) { return state == 2 || state == 3; }
}  // namespace

void DrawSystemTab(const Rect *rect, int32 state, uInt32 direction) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeTabItem(rect, TabDisabled(state), state == kTabSelected)) return;
  // A disabled tab is drawn with the darkened body; selected and normal tabs alike.
  DrawTab(rect, LookColor(11), LookColor(11), TabDisabled(state) ? kTabDisabledStyle : 0, direction);
}

void DrawSystemTabPane(const Rect *rect, uInt32 flags, int32 bevelWidth, uInt32 divider, int32 style) {
  if (!rect) return;
  if (DUsingVisualStyles() && ThemeTabPane(rect, 0, nullptr)) return;
  DrawTabPaneRect(rect, LookColor(11), LookColor(11), flags, bevelWidth, divider, style);
}

void DrawSystemTabArrow(const Rect *rect, uInt32 direction, uInt32 flags) {
  if (!rect) return;
  DrawTabArrowButton(rect, LookColor(11), LookColor(11), flags, direction);
}
