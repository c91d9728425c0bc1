// The current drawing port: the image all drawing goes to, its origin
// (a device coordinate is the engine coordinate minus the origin), its
// clip, and the device context drawing reaches; and the switch of the
// port to an image and its window. Main thread only.
#pragma once

#include "zr/draw.h"
#include "zr/events.h"
#include "zr/regions.h"

struct GPort {
  ImageID image;  // 0: none
  int32 originH;
  int32 originV;
  int32 recording;  // the image is a recorded picture
  int32 depth;
  Rect clipRect;   // engine coordinates
  Region clipRgn;  // engine coordinates; made with the drawing manager
  int32 printing;
  int32 bw;
  uintptr_t hdc;       // where drawing goes; 0 when none
  uintptr_t ownedDC;   // a memory context made for this port
  uintptr_t windowDC;  // a context had from the window, given back on a switch
  uintptr_t savedBitmap;
};
extern GPort gPort;

// Makes the image, drawn for the window, the port, clipped to the image;
// (0, 0) only closes the port. A pixmap draws into a memory context (or
// the one IClose lends) with the window's origin at its top-left; a
// picture records; a window image draws into the window's paint context
// when one is being served, else into a context had from its OS window,
// with the window's origin and clipped to what shows of it; a metafile
// records through the window's paint context, else into a new file of the
// temporary folder; a printer page draws through the PostScript table.
void ISetGPort(ImageID image, WindHandle window);
// The port's image and window.
void IGetPort(ImageID *image, WindHandle *window);
// The port's window; 0 when none.
inline WindHandle IGetPortWindow(void) {
  WindHandle window = 0;
  IGetPort(nullptr, &window);
  return window;
}

// The port's origin (h in the high half, v in the low half of the packed
// point), clip rectangle and clip region.
void DSetOrigin(int32 packedPoint);
void DSetClipRect(const Rect *rect);
void DGetClipRect(Rect *rect);
// The clip region: set from a copy of the region (the clip rect becomes
// its box), read into the region. Setting it without a port image is
// fatal.
ZR_EXPORT void DSetClipRgn(Region region);
ZR_EXPORT void DGetClipRgn(Region region);
