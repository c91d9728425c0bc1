// Switching the drawing port to an image. Closing the port takes the
// engine's pens, brushes and font out of its context, gives back a context
// had from a window and deletes one the port made; opening it sets the
// image, its depth and drawing table, and the context the image's kind
// draws into: a memory context holding a pixmap's bitmap, a window's
// paint context, a recording context writing a metafile into the
// engine's temporary folder; pictures record without one. The clip becomes
// the image.
#include <cstdio>
#include <cstring>

#include "draw/images/image_entries.h"
#include "draw/images/image_ports_internal.h"
#include "draw/pen_internal.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"
#include "platform/window/window.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/files.h"
#include "zr/special_folders.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
WindHandle gCurWind;

// Metafile ports record into the temporary folder under the first of
// these names that no live metafile holds.
constexpr int32 kMetafileNames = 100;
constexpr size_t kMaxTempFolder = 250;
constexpr char kMetafileDescription[] = "Zorrel metafile\0";  // ends in two NULs

void ClosePort() {
  if (!gCurWind) return;
  DSetDrawFuncTable(0);
  DSelectStockObjects();
  DForgetCurPen();
  if (gPort.windowDC && !platform::ReleaseDC(WGetHWND(gCurWind), platform::HDC(gPort.windowDC)))
    DInternalWarn(" release DC failed");
  if (gPort.ownedDC && !platform::DeleteDC(platform::HDC(gPort.ownedDC))) DInternalWarn(" Delete DC failed");
  // The clip region object stays, to be set again by the next port.
  const Rect clipRect = gPort.clipRect;
  const Region clipRgn = gPort.clipRgn;
  gPort = GPort{};
  gPort.clipRect = clipRect;
  gPort.clipRgn = clipRgn;
  gCurWind = 0;
}

bool OpenPixmap(ImageID image, WindHandle window) {
  const ImageEntry *entry = IValidEntry(image);
  const bool lent = IPortState().lentDC != 0;
  if (lent) {
    gPort.hdc = IPortState().lentDC;
  } else {
    gPort.ownedDC = uintptr_t(platform::CreateCompatibleDC(0));
    if (!gPort.ownedDC) {
      DInternalWarn(" could not get hdc ");
      return false;
    }
    gPort.hdc = gPort.ownedDC;
  }
  const auto hdc = platform::HDC(gPort.hdc);
  gPort.savedBitmap = uintptr_t(platform::SelectObject(hdc, platform::HGDIOBJ(entry->words[1])));
  if (!gPort.savedBitmap) {
    DInternalWarn(" could not select bitmap ");
    return false;
  }
  if (!lent) {
    (void)platform::SetBkMode(hdc, platform::TRANSPARENT);
    (void)WRealizePalette(gPort.hdc, 0);
  }
  const Rect &bounds = IPixmapOf(entry)->bounds;
  WSetOriginEx(window, Point{bounds.top, bounds.left}, 0);
  return true;
}

void OpenWindowImage(WindHandle window) {
  gPort.printing = WGetStyle(window) == kWStylePrintingWindow;
  gPort.hdc = WGetPaintDC(window);
  const uInt32 os = WGetHWND(window);
  if (!gPort.hdc && os) {
    gPort.windowDC = uintptr_t(platform::GetDC(os));
    if (!gPort.windowDC) DWarn("GetDC failed in ISetGPort");
    gPort.hdc = gPort.windowDC;
  }
  if (gPort.hdc) {
    (void)WRealizePalette(gPort.hdc, 1);
    (void)platform::SetBkMode(platform::HDC(gPort.hdc), platform::TRANSPARENT);
  }
  if (!WIsDisposed(window)) {
    Point origin;
    WGetContentRectOrigin(window, &origin);
    DSetOrigin(PackedPoint(origin));
  }
}

// A recording context writing into the temporary folder, or 0.
platform::HDC CreateMetafileDC() {
  Path folder = FEmptyPath(nullptr);
  char text[kMaxTempFolder + 16];
  // A folder path that does not fit in kMaxTempFolder is refused here.
  const bool found = folder && FGetTempDirCopy(folder) == kErrNone &&
                     FPathToNativeText(folder, text, int32(kMaxTempFolder), 0) == kErrNone;
  FDestroyPath(&folder);
  if (!found) return 0;
  const size_t length = std::strlen(text);
  std::snprintf(text + length, sizeof text - length, "/zr.emf");
  platform::HDC dc = platform::CreateEnhMetaFileA(0, text, nullptr, kMetafileDescription);
  for (int32 n = 0; !dc && n < kMetafileNames; ++n) {
    std::snprintf(text + length, sizeof text - length, "/zr%d.emf", int(n));
    dc = platform::CreateEnhMetaFileA(0, text, nullptr, kMetafileDescription);
  }
  return dc;
}

bool OpenMetafile(WindHandle window) {
  gPort.hdc = WGetPaintDC(window);
  if (!gPort.hdc) gPort.hdc = uintptr_t(CreateMetafileDC());
  if (!gPort.hdc) {
    DWarn("ISetGPort: could not get hdc from CreateEnhMetaFile");
    return false;
  }
  (void)platform::SetBkMode(platform::HDC(gPort.hdc), platform::TRANSPARENT);
  (void)WRealizePalette(gPort.hdc, 0);
  return true;
}

// Opens the kind's context: false when the port could not be had.
bool OpenKind(ImageID image, WindHandle window) {
  switch (IGetType(image)) {
    case kPixmapImage: return OpenPixmap(image, window);
    case kPictureImage: gPort.recording = 1; return true;
    case kWindowImage: OpenWindowImage(window); return true;
    case kPrinterImage: gPort.printing = WGetStyle(window) == kWStylePrintingWindow; return true;
    case kEMFImage: return OpenMetafile(window);
    default: DPrintf("ISetGPort: unrecognized imageType %d", int(IGetType(image))); return true;
  }
}
}  // namespace

ImagePortState &IPortState(void) {
  static ImagePortState state;
  return state;
}

void ISetGPort(ImageID image, WindHandle window) {
  ClosePort();
  if (!image && !window) return;
  if (!window) {
    DWarn("image but no window");
    return;
  }
  if (!image) {
    DWarn("NULL image in ISetGPort");
    return;
  }
  gCurWind = window;
  gPort.depth = IGetDepth(image);
  gPort.bw = gPort.depth == 1 ? 1 : 0;
  gPort.image = image;
  DSetDrawFuncTable(image);
  if (!OpenKind(image, window)) {
    ClosePort();
    return;
  }
  if (IGetType(image) == kWindowImage) {
    WClipToWindow(window);
  } else {
    Rect bounds;
    IGetRect(image, &bounds);
    DSetClipRect(&bounds);
  }
  DForgetCurPen();
}

void IGetPort(ImageID *image, WindHandle *window) {
  if (image) *image = gPort.image;
  if (window) *window = gCurWind;
}

int32 IIsRecording(void) { return gPort.recording ? 1 : 0; }
