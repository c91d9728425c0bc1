// The print module's state as drawing reads it. The print module itself
// (jobs, pages, dialogs) sets it; until it exists, nothing but its callers'
// tests does.
#include "editor/print_state.h"

#include "zr/debug.h"

namespace {
constexpr int32 kUnsetResolution = 600;
int32 gResolutionV, gResolutionH;
}  // namespace

PrintState &ThePrintState(void) {
  static PrintState state{};
  return state;
}

void GetPrinterResolution(int32 *vertical, int32 *horizontal) {
  if (!gResolutionV || !gResolutionH) {
    DWarn("Printer resolution not set.");
    if (vertical) *vertical = kUnsetResolution;
    if (horizontal) *horizontal = kUnsetResolution;
    return;
  }
  if (vertical) *vertical = gResolutionV;
  if (horizontal) *horizontal = gResolutionH;
}

void SetPrinterResolution(int32 vertical, int32 horizontal) {
  gResolutionV = vertical;
  gResolutionH = horizontal;
}

namespace {
int32 gPrintSpecialImages = 0;
}  // namespace

int32 PrintSpecialImagesFlag(void) { return gPrintSpecialImages; }

void SetPrintSpecialImagesFlag(int32 on) { gPrintSpecialImages = on ? 1 : 0; }
