// The off-screen 3-D renderer's services to the rest of the engine:
// anti-aliased polylines, fades, translucent images, 3-D scenes stored in
// pictures, the picture scale factor of 3-D content, and what start-up,
// shutdown and the memory purge call. 3-D control parts are in
// part_renderer.h. Main thread only.
#pragma once

#include "zr/colors.h"
#include "zr/draw.h"

// Draws the polyline of segments + 1 points {v, h} with the port's pen,
// anti-aliased, within bounds: 1 (0 when a tile could not be drawn). While
// a picture records, the polyline is recorded instead.
int32 RMDrawAALines(const Point *points, int32 segments, const Rect *bounds);
// Fades the rect of the port (as far as the clip shows it) toward the
// colour: every channel that differs from the colour's becomes
// floor(channel x keep + colour channel x (1 - keep) + 0.5). 1.
int32 RMFadeRect(const Rect *rect, DColor colour, double keep);
// Draws the image over the rect with opacity (1 - transparency): 1, 0
// when a temporary pixmap for it cannot be made.
int32 RMDrawImageTranslucent(const Rect *rect, ImageID image, double transparency);
// The scale of tray, tile and gap sizes of 3-D parts: the previous factor.
double RMSetScaleFactor(double factor);
double RMScaleFactor(void);
// Replays a 3-D scene stream into the rect (at most 512 x 512 of it from
// its top-left corner).
void RMRenderScene(const uInt8 *stream, int32 length, const Rect *rect);

// The folder lazily bound libraries ("mesa.dll") are looked for in before
// the system's places: its length + 1. An empty text forgets it.
int32 SetDelayLoadDir(const char *folder);

// Whether pixels are written with alpha blending and with mask blits:
// decided once by RMInitBlending (image start-up) from the configuration.
void RMInitBlending(void);
bool RMUseAlphaBlend(void);
bool RMUseMaskBlit(void);
// For tests: sets both decisions.
void RMSetBlending(bool alphaBlend, bool maskBlit);

// Frees the context, buffers, cache, models and the scene buffer (image
// shutdown).
void RMShutdown(void);
// Releases the cached renderings: the bytes freed.
int32 RMPurgeCache(void);
// The wireframe request of the VI window's debugging command: the next
// render flushes the cache and switches between filled and line polygons.
void RMToggleWireframe(void);
