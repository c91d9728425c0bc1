// What a plug-in control asks its plug-in when it shows a new value
// (DisplayVal of the Plug-in Control): how the control, or one of its
// parts, is to show it, the data the plug-in supplies for a part, and the
// showing itself. The answers come from the plug-in host's handler table;
// no plug-in is installed in this engine, so without a table every query
// fails with kErrArg (callers count a failed query as mode 0 or no data).
#pragma once

#include "zr/errors.h"
#include "zr/geometry.h"
#include "zr/objheap.h"
#include "zr/types.h"

// Display modes of a plug-in control (part id 0) or of one of its parts.
enum : int32 {
  kPlugInShowNothing = 0,      // nothing is shown
  kPlugInShowWhole = 1,        // the plug-in shows the whole control
  kPlugInShowSkip = 2,         // the part is skipped
  kPlugInShowInvalidate = 3,   // the control or part is invalidated
  kPlugInShowDrawnFirst = 4,   // the part is drawn with the plug-in's data first
};

// The plug-in host's handlers; null entries fail like a missing table.
struct PlugInDisplayHandlers {
  MgErr (*displayMode)(ObjHeap heap, int32 control, int32 partId, int32 *mode);
  MgErr (*partData)(ObjHeap heap, int32 control, int32 partId, int32 partIndex, const void **data);
  MgErr (*display)(ObjHeap heap, int32 control, int32 partId, int32 partIndex, int32 mode, const void *oldData,
                   const void *newData, const Rect *rect);
};

// Installs a handler table (null: none) and answers the one it replaces.
// Main thread only.
const PlugInDisplayHandlers *SwapPlugInDisplayHandlers(const PlugInDisplayHandlers *handlers);

// *mode: the display mode of the control (part id 0) or of the part; 0
// when the query fails.
MgErr PlugInControlDisplayMode(ObjHeap heap, int32 control, int32 partId, int32 *mode);
// *data: the data the plug-in supplies for drawing the part; null when the
// query fails.
MgErr PlugInControlPartData(ObjHeap heap, int32 control, int32 partId, int32 partIndex, const void **data);
// Hands the control (part id 0) or the part to the plug-in with its mode,
// the control's old and new values and the rect it shows them in.
MgErr PlugInControlDisplay(ObjHeap heap, int32 control, int32 partId, int32 partIndex, int32 mode,
                           const void *oldData, const void *newData, const Rect *rect);
