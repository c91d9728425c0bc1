// The plug-in host's side of showing values in plug-in controls: the
// queries go to the installed handler table, and fail with kErrArg when
// none is installed (the engine installs none).
#include "zr/plugin_display.h"

namespace {
const PlugInDisplayHandlers *gPlugInDisplay = nullptr;
}  // namespace

const PlugInDisplayHandlers *SwapPlugInDisplayHandlers(const PlugInDisplayHandlers *handlers) {
  const PlugInDisplayHandlers *before = gPlugInDisplay;
  gPlugInDisplay = handlers;
  return before;
}

MgErr PlugInControlDisplayMode(ObjHeap heap, int32 control, int32 partId, int32 *mode) {
  *mode = kPlugInShowNothing;
  if (!gPlugInDisplay || !gPlugInDisplay->displayMode) return kErrArg;
  const MgErr err = gPlugInDisplay->displayMode(heap, control, partId, mode);
  if (err != 0) *mode = kPlugInShowNothing;
  return err;
}

MgErr PlugInControlPartData(ObjHeap heap, int32 control, int32 partId, int32 partIndex, const void **data) {
  *data = nullptr;
  if (!gPlugInDisplay || !gPlugInDisplay->partData) return kErrArg;
  const MgErr err = gPlugInDisplay->partData(heap, control, partId, partIndex, data);
  if (err != 0) *data = nullptr;
  return err;
}

MgErr PlugInControlDisplay(ObjHeap heap, int32 control, int32 partId, int32 partIndex, int32 mode,
                           const void *oldData, const void *newData, const Rect *rect) {
  if (!gPlugInDisplay || !gPlugInDisplay->display) return kErrArg;
  return gPlugInDisplay->display(heap, control, partId, partIndex, mode, oldData, newData, rect);
}
