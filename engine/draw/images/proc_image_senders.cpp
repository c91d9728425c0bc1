// The messages the image manager's callers send to procedural pictures
// through small senders: each fills the words of the parameter block its
// message uses (the rest stay 0), calls the procedure and hands back what
// the procedure left in the block. An image that is not procedural gets a
// fixed answer without anything being called.
#include <cstring>

#include "draw/images/image_drawing.h"
#include "draw/images/proc_images.h"

namespace {
// The two halves of a rect as the block's words carry them: top and left,
// then bottom and right, each half as it lies in memory.
void PutRectHalves(const Rect *rect, int32 *first, int32 *second) {
  *first = *second = 0;
  if (!rect) return;
  std::memcpy(first, &rect->top, 4);
  std::memcpy(second, &rect->bottom, 4);
}
}  // namespace

int32 IProcImageMsg7(ImageID image, int32 *out, const Rect *rect) {
  ProcImageParams block{};
  PutRectHalves(rect, &block.paramA, &block.paramB);
  int32 result = 0;
  if (!ICallProcImage(image, kProcImageMsg7, &block, &result)) return 0;
  if (out) *out = block.answer;
  return block.answer2;
}

int32 IProcImageGetSize(ImageID image, int32 *pair, Rect *rect) {
  ProcImageParams block{};
  int32 result = 0;
  if (!ICallProcImage(image, kProcImageGetSizeMsg, &block, &result)) return kErrNotSupported;
  if (pair) pair[0] = block.pair[0], pair[1] = block.pair[1];
  if (rect) DPt2Rect(PointOfPacked(block.pair[0]), PointOfPacked(block.pair[1]), rect);
  return result;
}

int32 IProcImageSetValue(ImageID image, const int32 *pair, int32 value) {
  ProcImageParams block{};
  block.rect = uintptr_t(uInt32(value));
  if (pair) block.pair[0] = pair[0], block.pair[1] = pair[1];
  int32 result = 0;
  return ICallProcImage(image, kProcImageSetValueMsg, &block, &result) ? result : kErrNotSupported;
}

int32 IProcImageGetValue(ImageID image, int32 *out) {
  ProcImageParams block{};
  int32 result = 0;
  if (!ICallProcImage(image, kProcImageGetValueMsg, &block, &result)) return kErrNotSupported;
  if (out) *out = block.answer;
  return result;
}

int32 IProcImageHitTest(ImageID image, int32 point) {
  if (image == 0) return PackedPoint(Point{5, 5});
  ProcImageParams block{};
  block.point2 = point;
  int32 result = 0;
  return ICallProcImage(image, kProcImageHitTestMsg, &block, &result) ? block.point2 : 0;
}

ImageID IGetBWSubstitute(ImageID image, DColor *fore, DColor *back, const Rect *rect) {
  ProcImageParams block{};
  block.rect = reinterpret_cast<uintptr_t>(rect);
  block.paramA = fore ? int32(*fore) : 0;
  block.paramB = back ? int32(*back) : 0;
  int32 result = 0;
  if (!ICallProcImage(image, kProcImageBWSubstituteMsg, &block, &result) || block.answer == 0) return image;
  if (fore) *fore = DColor(block.paramA);
  if (back) *back = DColor(block.paramB);
  return block.answer;
}

int32 IHasBWSubstitute(ImageID image) { return IGetBWSubstitute(image, nullptr, nullptr, nullptr) != image ? 1 : 0; }

int32 IProcImageMsg18(ImageID image) {
  ProcImageParams block{};
  int32 result = 0;
  return ICallProcImage(image, kProcImageMsg18, &block, &result) ? block.answer : 0;
}

int32 IProcImageMsg20(ImageID image, int32 argument, int32 fallback) {
  ProcImageParams block{};
  block.paramA = argument;
  block.paramB = fallback;
  int32 result = 0;
  if (!ICallProcImage(image, kProcImageMsg20, &block, &result)) return fallback;
  return block.answer != 0 ? block.answer : fallback;
}

MgErr IProcImageColors(ImageID image, ImageColours *colours) {
  if (IGetType(image) == kProcImage) {
    if (IProcImageMsg18(image) == 2) colours->back = colours->fore;
    colours->backBW = colours->foreBW;
  }
  colours->back = IBWColor(colours->back, colours->backBW, 0);
  return kErrNone;
}
