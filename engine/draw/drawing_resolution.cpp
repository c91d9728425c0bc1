// The drawing resolution in dots per inch that printing and picture
// recording set: the current pair and the one it replaced (both 0 until
// the first setting), handed on to the current drawing table. A picture
// being recorded keeps each setting and restoring as a record of its own,
// so that playback repeats them.
#include "draw/draw_services.h"
#include "draw/draw_slots.h"
#include "editor/print_state.h"
#include "zr/draw_port.h"

namespace {
struct ResolutionPair {
  int32 h, v;
};
ResolutionPair gCurrentResolution, gPreviousResolution;
constexpr int32 kScreenDpi = 72;
}  // namespace

void DResetResolution(void) { gCurrentResolution = gPreviousResolution = ResolutionPair{}; }

MgErr DSetResolution(int32 v, int32 h) {
  if (gPort.recording) (void)IRecord(kOpSetResolution, v, h);
  if (v == 0 || h == 0) return kErrArg;
  gPreviousResolution = gCurrentResolution;
  gCurrentResolution = ResolutionPair{h, v};
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  return table ? SlotOf<kDrawSetResolution>(*table)(v, h) : kErrNone;
}

void DGetResolution(int32 *h, int32 *v, int32 which) {
  if (!h || !v) return;
  switch (which) {
    case 0: *h = gCurrentResolution.h, *v = gCurrentResolution.v; break;
    case 1: *h = gPreviousResolution.h, *v = gPreviousResolution.v; break;
    case 2: *h = *v = kScreenDpi; break;
    case 3: GetPrinterResolution(v, h); break;
    default: break;
  }
}

MgErr DRestoreResolution(int32 *h, int32 *v) {
  if (gPort.recording) (void)IRecord(kOpRestoreResolution);
  if (h) *h = gCurrentResolution.h;
  if (v) *v = gCurrentResolution.v;
  if (gPreviousResolution.h == 0 || gPreviousResolution.v == 0) return kErrArg;
  gCurrentResolution = gPreviousResolution;
  if (const DrawFuncTable *table = DCurrentDrawFuncTable()) {
    const auto restore = SlotOf<kDrawRestoreResolution>(*table);
    restore();
  }
  return kErrNone;
}
