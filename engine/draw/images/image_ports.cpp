// Drawing into an image: IOpen saves the caller's port, keeps its device
// contexts alive and makes the image the port of the current window;
// IClose ends the image's drawing (a metafile's recording is closed, a
// picture's tool index becomes its tool count, a printer page is
// delivered) and switches back, lending the caller's context to the
// switch so that nothing of the caller's port is made again.
#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "draw/images/image_manager_steps.h"
#include "draw/images/image_ports_internal.h"
#include "draw/pen_internal.h"
#include "draw/pictures/picture_owned.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/pens.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {
bool CanOpen(int32 kind) {
  return kind == kPixmapImage || kind == kPictureImage || kind == kPrinterImage || kind == kEMFImage;
}

// Takes the engine's objects and the pixmap's bitmap out of the port's
// context, so that the context can serve another image meanwhile.
void FreePortContext() {
  if (!gPort.hdc) return;
  DSelectStockObjects();
  if (gPort.savedBitmap) (void)platform::SelectObject(platform::HDC(gPort.hdc), platform::HGDIOBJ(gPort.savedBitmap));
  gPort.savedBitmap = 0;
}

// Empties the picture for a new recording; the images its records held are
// released with them.
void EmptyPicture(ImageEntry *entry) {
  const UHandle picture = IHandleWord(entry, 0);
  IReleasePictureOwned(entry);
  // Without memory for the list the picture plays as one from outside.
  (void)PictOwnedStart(entry);
  const MgErr err = AZIsHandle(picture) ? AZSetHandleSize(picture, 4) : DSSetHandleSize(picture, 4);
  if (err == kErrNone) *reinterpret_cast<int32 *>(*picture) = 0;
  if (entry->words[1]) IPictInfoOf(entry)->toolCount = 0;
}

// While a picture records, its info's last word holds the recorder's tool
// index, a handle of {count, count x {opcode, offset}}; at the end it
// becomes the picture's count of tool records.
void EndToolIndex(const ImageEntry *entry) {
  if (!entry->words[1]) return;
  PictInfo *info = IPictInfoOf(entry);
  const auto index = reinterpret_cast<UHandle>(uintptr_t(uInt32(info->toolCount)));
  if (!index) return;
  const int32 count = *reinterpret_cast<const int32 *>(*index);
  AZDisposeHandle(index);
  IPictInfoOf(entry)->toolCount = count;
}

// The recording becomes the image's metafile, whose bounds are the
// image's.
void EndMetafile(ImageID image, uintptr_t dc) {
  const platform::HENHMETAFILE metafile = dc ? platform::CloseEnhMetaFile(platform::HDC(dc)) : 0;
  if (!metafile) {
    DWarn("IClose: the metafile recording could not be closed");
    return;
  }
  ImageEntry *entry = IValidEntry(image);
  if (entry->words[0]) {
    IFreeMetaBitmapsOf(entry->words[0]);
    (void)platform::DeleteEnhMetaFile(platform::HENHMETAFILE(entry->words[0]));
  }
  entry->words[0] = uintptr_t(metafile);
  platform::ENHMETAHEADER header{};
  if (entry->words[1] && platform::GetEnhMetaFileHeader(metafile, sizeof header, &header))
    IPictInfoOf(entry)->bounds = Rect{int16(header.rclBounds.top), int16(header.rclBounds.left),
                                      int16(header.rclBounds.bottom), int16(header.rclBounds.right)};
}

// Switches back to the saved image. While a subpanel child is being set
// up, a saved pixmap takes the saved origin as its top-left for the switch.
void SwitchBack(const ImagePortSave &saved, WindHandle window) {
  const ImageEntry *entry = saved.image ? IEntryOf(saved.image) : nullptr;
  const bool subpanelPixmap = WCurrentSubpanelWindow() && entry && entry->kind == kPixmapImage;
  if (!subpanelPixmap) {
    ISetGPort(saved.image, window);
    return;
  }
  Rect &bounds = IPixmapOf(entry)->bounds;
  const Rect kept = bounds;
  DOffsetRect(&bounds, int16(saved.originH - bounds.left), int16(saved.originV - bounds.top));
  ISetGPort(saved.image, window);
  WSetOriginEx(window, Point{int16(saved.originV), int16(saved.originH)}, 0);
  DSetOrigin(PackedPoint(Point{int16(saved.originV), int16(saved.originH)}));
  IPixmapOf(IValidEntry(saved.image))->bounds = kept;
}
}  // namespace

void IOpen(ImageID image, ImagePortSave *out) {
  ImageID current = 0;
  WindHandle window = 0;
  IGetPort(&current, &window);
  if (!window) {
    DWarn("no gCurWind in IOpen");
    return;
  }
  if (!current) {
    DWarn("gPort.image not exist !!");
    return;
  }
  const int32 kind = IValidEntry(image)->kind;
  if (!out) return;
  Point origin;
  WGetContentRectOrigin(window, &origin);
  out->image = current;
  out->originH = gPort.originH;
  out->originV = gPort.originV;
  out->windowOrigin = PackedPoint(origin);
  out->depth = int16(gPort.depth);
  out->bw = int16(gPort.bw);
  WGetClipState(&out->clip);
  out->hdc = gPort.hdc;
  out->ownedDC = gPort.ownedDC;
  out->windowDC = gPort.windowDC;
  const bool recordingAlready = kind == kPictureImage && gPort.recording;
  if (!CanOpen(kind) || recordingAlready) {
    // The caller's port stays as it is, its contexts still its own.
    DWarn(recordingAlready ? "can't start pict while recording one" : "Can't open this kind of image.");
    return;
  }
  if (IGetType(current) == kWindowImage) {
    IPortState().openedWindow = window;
    IPortState().openedOrigin = origin;
    WSetPortRectToPoint(window, origin);
  }
  FreePortContext();
  gPort.ownedDC = 0;
  gPort.windowDC = 0;
  WSetPortImage(window, image);
  if (kind == kPictureImage) EmptyPicture(IValidEntry(image));
  ISetGPort(image, window);
  if (kind == kPrinterImage) PSOpenPage(image);
}

int32 IClose(ImageID image, ImagePortSave *saved) {
  if (image == 0) return 0;
  const int32 kind = IValidEntry(image)->kind;
  const WindHandle window = IGetPortWindow();
  if (!window) {
    DWarn(" no wind in IClose");
    return 0;
  }
  if (!saved) return 0;
  const uintptr_t hdc = gPort.hdc;
  ISetGPort(0, 0);
  switch (kind) {
    case kPixmapImage: {
      const Point origin = WCurrentSubpanelWindow() ? Point{int16(saved->originV), int16(saved->originH)}
                                                    : PointOfPacked(saved->windowOrigin);
      WSetOriginEx(window, origin, 0);
      break;
    }
    case kPictureImage: EndToolIndex(IValidEntry(image)); break;
    case kPrinterImage: PSClosePage(image); break;
    case kEMFImage: EndMetafile(image, hdc); break;
    default: DWarn("Can't close this kind of image."); return 0;
  }
  IPortState().lentDC = saved->hdc;
  const uintptr_t paintDC = WSwapPaintDC(window, saved->hdc);
  SwitchBack(*saved, window);
  gPort.bw = saved->bw;
  gPort.ownedDC = saved->ownedDC;
  gPort.windowDC = saved->windowDC;
  IPortState().lentDC = 0;
  (void)WSwapPaintDC(window, paintDC);
  const bool windowPort = saved->image && IGetType(saved->image) == kWindowImage;
  WSetPortImage(window, windowPort ? 0 : saved->image);
  WRestoreClip(&saved->clip);
  if (windowPort) {
    IPortState().openedWindow = 0;
    WSetPortRectToPoint(window, Point{0, 0});
  }
  DForgetCurPen();
  return 0;
}
