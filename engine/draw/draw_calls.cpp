// Drawing calls that check before they reach the current table (images,
// text boxes), calls that record into a picture or draw
// through the renderer (fades, translucent images), and the port's flags.
#include "draw/draw_services.h"
#include "draw/render/render.h"
#include "draw/draw_slots.h"
#include "draw/screen_primitives.h"
#include "draw/images/image_entries.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/fonts.h"
#include "zr/geometry.h"

namespace {
// Shared path of IDraw and IDrawMasked. Without a current table it returns 0 and, unlike TBox,
// gives no warning. The IValidEntry calls are made only for the check, as their results are
// dropped.
int32 DrawImage(ImageID image, const Rect *source, const Rect *dest, DColor fore, DColor back, DColor bwFore,
                DColor bwBack, ImageID mask) {
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  if (!table) return 0;
  (void)IValidEntry(image);
  // A mask of 0 stands for no mask, so it is not looked up here.
  if (mask) (void)IValidEntry(mask);
  // Only when both colours are transparent is the slot skipped, and the result is then the
  // transparent colour's value rather than 0. With one of them transparent the call still goes to
  // the table.
  if (fore == kDTransparent && back == kDTransparent) return int32(fore);
  return SlotOf<kDrawDrawImage>(*table)(image, source, dest, fore, back, bwFore, bwBack, mask);
}
}  // namespace

int32 IDraw(ImageID image, const Rect *source, const Rect *dest, uInt32 fore, uInt32 back, uInt32 bwFore,
            uInt32 bwBack) {
  return DrawImage(image, source, dest, fore, back, bwFore, bwBack, 0);
}

int32 IDrawMasked(ImageID image, const Rect *source, const Rect *dest, uInt32 fore, uInt32 back, uInt32 bwFore,
                  uInt32 bwBack, ImageID mask) {
  // Here the mask is looked up even when it is 0, which DrawImage would pass over, and it is
  // looked up before the image.
  if (DCurrentDrawFuncTable()) (void)IValidEntry(mask);
  return DrawImage(image, source, dest, fore, back, bwFore, bwBack, mask);
}

void TBox(const Rect *rect, uInt32 mode, const uInt8 *bytes, int32 length, FontIndex font, uInt32 text,
          uInt32 background, uInt32 bwText, uInt32 bwBackground) {
  // Cleared ahead of the early returns, so a call with an empty rectangle or no table also leaves
  // the status at 0.
  gTextStatus = 0;
  if (!rect || DEmptyRect(rect)) return;
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  if (!table) {
    DWarn("drawing without a port");
    return;
  }
  SlotOf<kDrawTextBox>(*table)(rect, mode, bytes, length, font, text, background, bwText, bwBackground);
}

// Either records or draws, not both. The float is widened to double explicitly because IRecord
// takes variable arguments, which carry floating values as double.
void DFadeRect(const Rect *rect, uInt32 colour, float keep) {
  if (gPort.recording)
    (void)IRecord(kOpFadeRect, rect, colour, double(keep));
  else
    (void)RMFadeRect(rect, colour, keep);
}

void IDrawBlended(const Rect *rect, ImageID image, double transparency) {
  if (gPort.recording) {
    // The picture refers to the image: its data may be dropped and made again.
    IValidEntry(image)->flags |= kImagePurgeable;
    (void)IRecord(kOpDrawBlended, rect, image, transparency);
    return;
  }
  (void)RMDrawImageTranslucent(rect, image, transparency);
}

// The fill covers the whole rectangle and the frame is drawn over its edge, so the order matters.
// A rectangle one unit wide or high, such as left 10 and right 11, gets the frame alone. Both
// steps change the normal pen, which is left in the frame colour.
void DFrameFillRect(const Rect *rect, uInt32 frameColour, uInt32 fillColour) {
  if (!rect) return;
  if (rect->right - rect->left > 1 && rect->bottom - rect->top > 1) {
    DSelectNormPen(fillColour, fillColour);
    DPaintRect(rect);
  }
  DSelectNormPen(frameColour, frameColour);
  DFrameRect(rect);
}

int32 DIsPrinting(void) { return gPort.printing; }
int32 DIsRecordingPicture(void) { return gPort.recording; }

void DSetBW(int32 bw) {
  // A port of depth 1 or less keeps the value it has; the request is dropped without a warning.
  if (gPort.depth > 1) gPort.bw = bw;
}

void DPaintRectsInColours(const Rect *rects, const DColor *colours, int32 count) {
  const DrawFuncTable *table = DCurrentDrawFuncTable();
  // The batch call is tried only if the current table paints rectangles with HostPaintRect, which
  // keeps PostScript and refused drawing on the slot path below. If it returns 0, the loop paints
  // the rectangles one by one in array order, so later ones cover earlier ones.
  if (table && table->slots[kDrawPaintRect] == reinterpret_cast<void *>(HostPaintRect) &&
      HostPaintRectsInColours(rects, colours, count))
    return;
  for (int32 k = 0; k < count; ++k) {
    DSelectNormPen(colours[k], colours[k]);
    DPaintRect(&rects[k]);
  }
}
