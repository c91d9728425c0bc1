// Invalid areas of windows and their update. There is no display yet: a
// window's invalid area is kept until it is updated, when there is
// nothing to draw.
#include <vector>

#include "ui/ui_internal.h"
#include "zr/window_ops.h"

namespace {
struct InvalidArea {
  WindHandle window;
  Rect area;
};
std::vector<InvalidArea> gInvalid;

// The window's entry, null when it has none.
InvalidArea *AreaOf(WindHandle window) {
  for (InvalidArea &a : gInvalid)
    if (a.window == window) return &a;
  return nullptr;
}

void DropGoneAreas() {
  for (auto it = gInvalid.begin(); it != gInvalid.end();) it = WindowExists(it->window) ? it + 1 : gInvalid.erase(it);
}
}  // namespace

void WInvalRect(WindHandle window, const Rect *rect) {
  DropGoneAreas();
  if (!WindowExists(window) || !rect || DEmptyRect(rect)) return;
  if (InvalidArea *a = AreaOf(window)) {
    DUnionRect(rect, &a->area);
    return;
  }
  gInvalid.push_back({window, *rect});
}

bool WGetInvalidRect(WindHandle window, Rect *rect) {
  DropGoneAreas();
  const InvalidArea *a = AreaOf(window);
  if (a && rect) *rect = a->area;
  return a != nullptr;
}

void WUpdate(WindHandle window) {
  DropGoneAreas();
  for (auto it = gInvalid.begin(); it != gInvalid.end(); ++it)
    if (it->window == window) {
      gInvalid.erase(it);
      return;
    }
}
