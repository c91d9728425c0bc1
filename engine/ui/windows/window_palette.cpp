// Realizing the engine palette: on screens of 8 bits or fewer the system
// palette is shared, and the engine's windows draw right only while the
// engine palette is realized; on deeper screens realizing changes nothing.
#include "ui/windows/window_palette.h"

#include "platform/gdi/gdi.h"
#include "platform/threads/os_thread.h"
#include "ui/windows/window_classes.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
// Set when the palette was last realized as a background palette, because
// a window of the engine's thread that is no engine window changed it.
int32 gPaletteBackground;
int32 gPaletteRealized;

platform::HPALETTE EnginePalette() { return platform::HPALETTE(gDefaultWinPalette); }

bool OutsideWindowOfOurThread(platform::HWND window) {
  return window && platform::GetWindowThreadProcessId(window, nullptr) == platform::OsThreadId() &&
         !WRecordProperty(window);
}
}  // namespace

int32 WRealizePalette(uintptr_t dc, int32 background) {
  if (!EnginePalette() || !dc) return 0;
  (void)platform::SelectPalette(platform::HDC(dc), EnginePalette(), background && gPaletteBackground);
  return int32(platform::RealizePalette(platform::HDC(dc)));
}

platform::LRESULT WRootPaletteMessage(platform::HWND root, platform::UINT message, platform::WPARAM changing) {
  const bool query = message == kQueryNewPalette;
  if (!query && platform::HWND(changing) == root) return 0;
  if (!EnginePalette()) {
    DWarn("ZRFrameProc: WM_PALETTECHANGED but no gDefaultWinPalette !!");
    return 0;
  }
  const bool background = !query && OutsideWindowOfOurThread(platform::HWND(changing));
  gPaletteBackground = background ? 1 : 0;
  const platform::HDC dc = platform::GetDC(root);
  if (!dc) {
    DWarn("GetDC failed realizing the palette");
    return 0;
  }
  const platform::HPALETTE old = platform::SelectPalette(dc, EnginePalette(), background);
  const unsigned changed = platform::RealizePalette(dc);
  if (old) (void)platform::SelectPalette(dc, old, false);
  (void)platform::ReleaseDC(root, dc);
  if (changed || query) WInvalRect(kEveryWindow, nullptr);
  if (query && changed) gPaletteRealized = 1;
  return changed ? 1 : 0;
}

void WClearPaletteBackground(void) { gPaletteBackground = 0; }

int32 WPaletteInBackground(void) { return gPaletteBackground; }
void WClearPaletteRealized(void) { gPaletteRealized = 0; }
int32 WPaletteRealized(void) { return gPaletteRealized; }
