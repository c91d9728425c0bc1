// The keyboard-hook and special-mode marks of panel windows, kept beside
// the window records by window handle while the panel is open.
#include <algorithm>
#include <vector>

#include "zr/panel_windows.h"

namespace {
struct Modes {
  WindHandle window;
  bool keyboardHook;
  bool specialMode;
};
std::vector<Modes> gModes;

Modes *Find(WindHandle window) {
  for (Modes &m : gModes)
    if (m.window == window) return &m;
  return nullptr;
}

Modes &Entry(WindHandle window) {
  if (Modes *m = Find(window)) return *m;
  gModes.push_back({window, false, false});
  return gModes.back();
}
}  // namespace

void PanelWindowSetKeyboardHook(WindHandle window, bool installed) { Entry(window).keyboardHook = installed; }

bool PanelWindowHasKeyboardHook(WindHandle window) {
  const Modes *m = Find(window);
  return m && m->keyboardHook;
}

void PanelWindowSetSpecialMode(WindHandle window, bool on) { Entry(window).specialMode = on; }

bool PanelWindowInSpecialMode(WindHandle window) {
  const Modes *m = Find(window);
  return m && m->specialMode;
}

void PanelWindowForget(WindHandle window) {
  gModes.erase(std::remove_if(gModes.begin(), gModes.end(), [window](const Modes &m) { return m.window == window; }),
               gModes.end());
}
