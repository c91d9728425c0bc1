// The renderer's engine-wide buffers and its OSMesa context.
//
// The render buffer is one AZ handle of RGBA bytes, rows bottom-up, that
// the context draws into. Its width and height only grow; whenever it is
// re-allocated the context is destroyed and made again on it (the context
// holds the buffer's address). A render of w x h pixels makes the context
// current on the buffer's first w x h pixels, so the rows are then 4 w
// bytes apart. The destination buffer holds the 32-bit pixels composed for
// the port. Main thread only.
#pragma once

#include "draw/render/gl_table.h"
#include "zr/types.h"

// The render buffer at least width x height (each at least 1) and the
// context current on width x height of it: the GL table, or null with
// nothing current (the context or the buffer could not be had; reported).
const RMGLTable *RMSetupContext(int32 width, int32 height);
// The render buffer's bytes (rows bottom-up, 4 x the width last made
// current apart); null before any.
uInt8 *RMRenderPixels(void);
// The render buffer as plain memory of width x height pixels for work that
// draws nothing with GL (the context stays bound to it, made again if it
// moves): null when it cannot be had.
uInt8 *RMRenderScratch(int32 width, int32 height);
// The destination buffer of at least count pixels: null when it cannot be
// had (reported; the caller draws nothing).
uInt32 *RMDestPixels(int32 count);
// Whether the light's position is set again before each draw (every
// library but the one whose version needs it set only once).
bool RMResetLightEachDraw(void);
// Destroys the context and frees both buffers.
void RMFreeContext(void);

// Light 0's position, shared with the shadow matrix.
extern const float kRMLightPosition[4];
