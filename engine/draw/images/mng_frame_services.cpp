// The image side of MNG animation: the two built-in animations of the
// engine's resource file, the timing questions the panel code asks of an
// MNG image (kind 18), and rendering its current frame into a pixmap.
#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_manager_steps.h"
#include "draw/images/mng_frames.h"
#include "draw/images/resource_image_forms.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/window_port.h"

namespace {
constexpr int32 kBuiltInMNGs = 2;
constexpr int32 kBuiltInMNGIds[kBuiltInMNGs] = {11000, 11001};

// 0 while not loaded; the bounds at the same index are then empty.
ImageID gBuiltInMNG[kBuiltInMNGs];
Rect gBuiltInBounds[kBuiltInMNGs];

// The MNG object of a kind-18 image, else null.
MNGImageObj *MNGOf(ImageID image) {
  const ImageEntry *entry = IValidEntry(image);
  return entry->kind == kMNGImage ? reinterpret_cast<MNGImageObj *>(entry->words[0]) : nullptr;
}
}  // namespace

// Loads an animation on first request and keeps its image and bounds for later calls. A failed
// load leaves the slot at 0, so the next call tries again.
ImageID IGetBuiltInMNG(Rect *rect, int32 which) {
  if (which < 0 || which >= kBuiltInMNGs) {
    if (rect) *rect = Rect{0, 0, 0, 0};
    return 0;
  }
  if (!gBuiltInMNG[which]) {
    const AppGlobals *globals = TheAppGlobals();
    const ResRefnum *engineFile = globals ? globals->resChain : nullptr;
    ImageID image = 0;
    if (engineFile && IGet(*engineFile, kMNGImage, kBuiltInMNGIds[which], &image, 1) == kErrNone && image) {
      gBuiltInMNG[which] = image;
      (void)IGetRect(image, &gBuiltInBounds[which]);
    }
  }
  if (rect) *rect = gBuiltInBounds[which];
  return gBuiltInMNG[which];
}

// Clearing each slot keeps a stale ID from being handed out: IShutdownImages calls this before it
// frees the table, and a later request then loads afresh.
void IReleaseBuiltInMNGs(void) {
  for (int32 i = 0; i < kBuiltInMNGs; ++i) {
    if (gBuiltInMNG[i]) (void)IRelease(gBuiltInMNG[i]);
    gBuiltInMNG[i] = 0;
    gBuiltInBounds[i] = Rect{0, 0, 0, 0};
  }
}

int32 IMNGIsTransparent(ImageID image) {
  const MNGImageObj *object = MNGOf(image);
  return object ? object->hasAlpha : 0;
}

int32 ITimeToUpdateAnimation(ImageID image, uInt32 now) {
  const MNGImageObj *object = MNGOf(image);
  if (!object) {
    DPrintf("ITimeToUpdateAnimation - Image does not appear to be a MNG");
    return 0;
  }
  return IMNGFrameDue(*object, now) ? 1 : 0;
}

// An image of another kind answers with a very long wait rather than 0, which would mean a frame
// due now.
uInt32 ITimeToNextFrame(ImageID image, uInt32 now) {
  const MNGImageObj *object = MNGOf(image);
  if (!object) {
    DPrintf("ITimeToNextFrame - Image does not appear to be a MNG");
    return kNoFramePending;
  }
  return IMNGTimeToNextFrame(*object, now);
}

uInt32 IGetCurFrameDelay(ImageID image) {
  const MNGImageObj *object = MNGOf(image);
  if (!object) {
    DPrintf("IGetCurFrameDelay - Image does not appear to be a MNG");
    return kNoFramePending;
  }
  return IMNGFrameDelay(*object);
}

// On success the caller owns the pixmap in out and releases it, as IDrawMNGFrame does; when no
// pixmap can be made, out is 0.
MgErr IRenderToPixmap(ImageID image, ImageID *out, const Rect *rect, DColor fore, DColor back, DColor foreBW,
                      DColor backBW, int32 restart) {
  if (!out) return kErrArg;
  *out = 0;
  Rect bounds{};
  if (rect)
    bounds = *rect;
  else
    (void)IGetRect(image, &bounds);
  // Only the size of the rect counts: top 10, left 20, bottom 50, right 100 becomes 0, 0, 40, 80,
  // so the frame starts at the pixmap's origin.
  bounds = Rect{0, 0, int16(bounds.bottom - bounds.top), int16(bounds.right - bounds.left)};
  if (restart)
    if (MNGImageObj *object = MNGOf(image)) IMNGRestart(*object);
  ImageID pixmap = 0;
  if (const MgErr err = ICreatePixmap(IGetPortWindow(), &bounds, 0, &pixmap, 0)) return err;
  ImagePortSave save{};
  IOpen(pixmap, &save);
  // Painting the background first gives defined pixels wherever the frame is transparent.
  DSelectNormPen(back, backBW);
  DPaintRect(&bounds);
  (void)IDraw(image, nullptr, &bounds, fore, back, foreBW, backBW);
  (void)IClose(pixmap, &save);
  *out = pixmap;
  return kErrNone;
}

MgErr IDrawMNGFrame(ImageID image, const Rect *source, const Rect *destination, DColor fore, DColor back,
                    DColor foreBW, DColor backBW) {
  // IRenderToPixmap itself takes other kinds of image, so the kind is checked here.
  if (!MNGOf(image)) return kErrArg;
  ImageID pixmap = 0;
  // The null rect renders the frame at its own size, so source is measured from the frame's top
  // left corner and any scaling to destination is left to the IDraw below.
  const MgErr err = IRenderToPixmap(image, &pixmap, nullptr, fore, back, foreBW, backBW, 0);
  if (err != kErrNone) return err;
  (void)IDraw(pixmap, source, destination, fore, back, foreBW, backBW);
  (void)IRelease(pixmap);
  return err;
}
