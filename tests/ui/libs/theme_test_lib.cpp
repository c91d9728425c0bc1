// A theme service for the themed look's tests, loaded in place of the
// system's: it exports the service's seven calls, records each drawing
// call, and lets the test make a class fail to open or a call fail.
#include <cstdint>
#include <cstring>

#include "tests/ui/libs/theme_test_state.h"

namespace {
// Answers the theme calls from one shared ThemeTestState. A test gets its address from
// ThemeTestStateOf, sets the switches there and reads back what was opened, drawn and closed. A
// theme handle is the class's number cast to a pointer, so it must not be dereferenced, and the
// number follows the order of opening, not the name.
ThemeTestState gState;
// Kept outside the shared state, so clearing that state does not restart the numbering.
int32_t gOpenCount = 0;
}  // namespace

extern "C" {
__attribute__((visibility("default"))) ThemeTestState *ThemeTestStateOf() { return &gState; }

__attribute__((visibility("default"))) void *OpenThemeData(uint32_t, const char16_t *name) {
  const int32_t index = gOpenCount++;
  if (index < 16) {
    int32_t n = 0;
    for (; n < 15 && name[n]; ++n) gState.openedNames[index][n] = name[n];
    gState.openedNames[index][n] = 0;
  }
  // Numbers repeat after ten opens: index 10 gives 10 % 10 + 1 = 1 again. A refused open still
  // uses up its number, so the classes after it keep theirs.
  if (gState.failOpenOf == index % 10 + 1) return nullptr;
  ++gState.opened;
  return reinterpret_cast<void *>(uintptr_t(index % 10 + 1));
}

__attribute__((visibility("default"))) int32_t DrawThemeBackground(void *theme, uint32_t dc, int32_t part,
                                                                   int32_t state, const ThemeTestRect *rect,
                                                                   const ThemeTestRect *clip) {
  // Draws past 256 are dropped and the count stays at 256. Recording comes before the status, so
  // failing draws are listed too.
  if (gState.calls < 256) {
    ThemeTestCall &c = gState.call[gState.calls++];
    c.theme = int32_t(uintptr_t(theme));
    c.dc = dc;
    c.part = part;
    c.state = state;
    c.rect = *rect;
    c.clipped = clip != nullptr;
    if (clip) c.clip = *clip;
  }
  return gState.failDraws < 0 ? gState.failDraws : 0;
}

__attribute__((visibility("default"))) int32_t CloseThemeData(void *) {
  ++gState.closed;
  return 0;
}

__attribute__((visibility("default"))) int32_t IsThemeActive() { return gState.active; }

__attribute__((visibility("default"))) int32_t IsAppThemed() { return gState.appThemed; }

__attribute__((visibility("default"))) int32_t GetThemeColor(void *, int32_t, int32_t, int32_t property,
                                                             uint32_t *colour) {
  // For 204 the colour is written even when colourStatus reports a failure.
  if (property != 204) return -1;
  *colour = gState.colour;
  return gState.colourStatus;
}

#ifndef THEME_TEST_WITHOUT_INT
__attribute__((visibility("default"))) int32_t GetThemeInt(void *, int32_t, int32_t state, int32_t property,
                                                           int32_t *value) {
  if (gState.intStatus < 0 || state != 0) return -1;
  if (property == 2411)
    *value = gState.chunk;
  else if (property == 2412)
    *value = gState.space;
  else
    return -1;
  return 0;
}
#endif
}
