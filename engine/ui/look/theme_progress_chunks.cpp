// The themed progress chunks: chunks of the theme's chunk size, spaced by
// its space size, laid from the bar's start (left, or bottom when
// vertical) while a whole chunk still fits before the far edge.
#include "ui/look/theme_service.h"
#include "zr/draw_port.h"
#include "zr/look.h"
#include "zr/regions.h"

int32 ThemeProgressChunks(const Rect *rect, int32 vertical) {
  constexpr int32 kChunkSizeProperty = 2411, kSpaceSizeProperty = 2412;
  if (!ThemeBound()) return 0;
  const Rect r = DMapRectToOS(rect);
  ThemeHandle handle = gTheme.classes[kThemeProgress];
  if (!handle) return 0;
  if (DEmptyRect(&r)) return 1;
  const int32 part = vertical ? 4 : 3;
  int32_t chunk = 0, space = 0;
  if (!ThemeSucceeded(gTheme.getThemeInt(handle, part, 0, kChunkSizeProperty, &chunk))) chunk = 0;
  if (!ThemeSucceeded(gTheme.getThemeInt(handle, part, 0, kSpaceSizeProperty, &space))) space = 0;
  // Without a step forward the chunks could never end: decline, so the
  // classic look draws the bar.
  const int32 step = chunk + space;
  if (chunk < 0 || space < 0 || step <= 0) return 0;
  platform::RECT box = {r.left, r.top, r.right, r.bottom};
  if (vertical) {
    for (int32 bottom = r.bottom - space; bottom - chunk > r.top; bottom -= step) {
      box.top = bottom - chunk;
      box.bottom = bottom;
      if (!ThemeSucceeded(gTheme.drawThemeBackground(handle, uint32_t(gPort.hdc), part, 0, &box, nullptr))) return 0;
    }
  } else {
    for (int32 left = r.left + space; left + chunk < r.right; left += step) {
      box.left = left;
      box.right = left + chunk;
      if (!ThemeSucceeded(gTheme.drawThemeBackground(handle, uint32_t(gPort.hdc), part, 0, &box, nullptr))) return 0;
    }
  }
  return 1;
}
