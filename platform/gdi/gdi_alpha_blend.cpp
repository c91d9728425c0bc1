// AlphaBlend: pixman composes the source over the destination, box by box
// of the clip, through a solid mask of the constant alpha when it is below
// 255, sampling the nearest source pixel when the rects differ in size.
// pixman rounds each product to the nearest 255th, as the call promises.
#include <climits>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_recorder.h"

namespace platform {
using namespace gdi_detail;

namespace {
// A pixman image of the surface's pixels, with or without their alpha.
pixman_image_t *ImageOf(Surface &s, bool alpha) {
  // The image borrows the surface's pixels, so the surface must outlive it. x8r8g8b8 makes pixman
  // take each fourth byte as 255, whatever it holds. The stride is kept in pixels and pixman wants
  // bytes.
  return pixman_image_create_bits(alpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8, s.width, s.height, s.pixels,
                                  s.stride * int(sizeof(uint32_t)));
}

// Samples the source rect at the centres of the destination's pixels,
// counted from the destination rect's corner.
void Stretch(pixman_image_t *image, const RECT &source, int width, int height) {
  // pixman maps from destination to source, so the scale is source size over destination size.
  // Source columns 10 to 14 on a width of 8 give 0.5: destination pixel 3 has its centre at 3.5,
  // which lands on 10 + 1.75 and reads column 11. Width and height must not be 0.
  pixman_transform_t t;
  pixman_transform_init_identity(&t);
  t.matrix[0][0] = pixman_double_to_fixed(double(source.right - source.left) / width);
  t.matrix[1][1] = pixman_double_to_fixed(double(source.bottom - source.top) / height);
  t.matrix[0][2] = pixman_int_to_fixed(source.left);
  t.matrix[1][2] = pixman_int_to_fixed(source.top);
  pixman_image_set_transform(image, &t);
  pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// Maps both corners rather than the extents, then adds the context's origin to reach surface
// pixels. The sums are checked in 64 bits because x + width could overflow an int.
bool LogicalToSurface(const Dc &dc, int x, int y, int width, int height, RECT *out) {
  if (width < 0 || height < 0 || int64_t(x) + width > INT_MAX || int64_t(y) + height > INT_MAX) return false;
  const POINT a = ToDevice(dc, POINT{x, y}), b = ToDevice(dc, POINT{x + width, y + height});
  // A mapping that mirrors is refused; equal corners pass as an empty rect.
  if (b.x < a.x || b.y < a.y) return false;
  *out = {a.x + dc.origin.x, a.y + dc.origin.y, b.x + dc.origin.x, b.y + dc.origin.y};
  return true;
}
}  // namespace

bool AlphaBlend(HDC handle, int x, int y, int width, int height, HDC sourceHandle, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend) {
  Dc *dc = FindDc(handle), *sourceDc = FindDc(sourceHandle);
  RECT d, s;
  if (!dc || !sourceDc || !sourceDc->surface || blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 ||
      (blend.AlphaFormat & ~AC_SRC_ALPHA) || !LogicalToSurface(*dc, x, y, width, height, &d) ||
      !LogicalToSurface(*sourceDc, sourceX, sourceY, sourceWidth, sourceHeight, &s))
    return false;
  Surface &from = *sourceDc->surface;
  // Checked before the recorder branch, so a recording refuses the same source rects as a drawing
  // does.
  if (s.left < 0 || s.top < 0 || s.right > from.width || s.bottom > from.height) return false;
  if (dc->recorder) return RecordAlphaBlend(*dc, x, y, width, height, *sourceDc, s, blend);
  // An empty blend succeeds without drawing, which also keeps zero divisors out of Stretch.
  if (!dc->surface || d.left == d.right || d.top == d.bottom || s.left == s.right || s.top == s.bottom) return true;
  Surface &to = *dc->surface;
  TakeMonoWrites(from);
  TakeMonoWrites(to);
  // The rect goes in by address: from here on use s as this call leaves it, together with the
  // surface read gives, not from.
  SurfaceSource read(from, to, &s);
  if (!read.AsSurface()) return false;
  pixman_image_t *source = ImageOf(*read.AsSurface(), blend.AlphaFormat & AC_SRC_ALPHA);
  pixman_image_t *mask = nullptr;
  if (blend.SourceConstantAlpha != 255) {
    // 257 spreads 8 bits over 16: 255 becomes 65535 and 128 becomes 32896.
    const pixman_color_t alpha{0, 0, 0, uint16_t(blend.SourceConstantAlpha * 257)};
    mask = pixman_image_create_solid_fill(&alpha);
  }
  if (!source || (blend.SourceConstantAlpha != 255 && !mask)) {
    if (source) pixman_image_unref(source);
    return false;
  }
  const int dw = d.right - d.left, dh = d.bottom - d.top;
  const bool stretched = dw != s.right - s.left || dh != s.bottom - s.top;
  if (stretched) Stretch(source, s, dw, dh);
  int count = 0;
  const pixman_box32_t *boxes = SurfaceClip(*dc).Boxes(&count);
  // Starts inside out so that the first box drawn sets all four edges.
  pixman_box32_t drawn{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
  for (int i = 0; i < count; ++i) {
    const pixman_box32_t box{std::max(boxes[i].x1, int(d.left)), std::max(boxes[i].y1, int(d.top)),
                             std::min(boxes[i].x2, int(d.right)), std::min(boxes[i].y2, int(d.bottom))};
    if (box.x1 >= box.x2 || box.y1 >= box.y2) continue;
    // Stretch has already put the source corner in the transform, so only the unstretched case
    // adds it. With d.left 100, s.left 10 and box.x1 103, sx is 3 stretched and 13 otherwise.
    const int sx = stretched ? box.x1 - d.left : s.left + box.x1 - d.left;
    const int sy = stretched ? box.y1 - d.top : s.top + box.y1 - d.top;
    pixman_image_composite32(PIXMAN_OP_OVER, source, mask, to.image, sx, sy, 0, 0, box.x1, box.y1, box.x2 - box.x1,
                             box.y2 - box.y1);
    // Blending leaves colours in between, but a one-bit surface may hold only black and white.
    if (to.depth == 1)
      for (int row = box.y1; row < box.y2; ++row)
        for (int column = box.x1; column < box.x2; ++column) to.Row(row)[column] = MonoOf(to.Row(row)[column]);
    drawn = {std::min(drawn.x1, box.x1), std::min(drawn.y1, box.y1), std::max(drawn.x2, box.x2),
             std::max(drawn.y2, box.y2)};
  }
  pixman_image_unref(source);
  if (mask) pixman_image_unref(mask);
  to.NoteDrawn(drawn);
  return true;
}
}  // namespace platform
