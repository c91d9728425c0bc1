// Composing the desktop's framebuffer from the top-level windows' surfaces.
// Each layer's part is what the dirty area holds of it less what opaque
// layers above it cover, so that under opaque windows every pixel is
// copied once; a layer that is not opaque is blended over the frame with
// pixman's OVER through a solid mask of its alpha.
#include "platform/window/window_internal.h"

namespace platform::window_detail {
namespace {
using gdi_detail::Region;
using gdi_detail::Surface;

constexpr uint32_t kNoWindowPixel = 0x000000;

// The screen rect in frame coordinates.
RECT InFrame(const RECT &rect, POINT origin) {
  return RECT{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
}

// Whether the rect (frame coordinates) holds every pixel of the area.
bool Covers(const RECT &rect, const Region &area) {
  const pixman_box32_t &box = *area.Extents();
  return rect.left <= box.x1 && rect.top <= box.y1 && box.x2 <= rect.right && box.y2 <= rect.bottom;
}

void Fill(Surface &frame, const Region &area) {
  int count = 0;
  const pixman_box32_t *boxes = area.Boxes(&count);
  for (int i = 0; i < count; ++i) {
    const pixman_box32_t &b = boxes[i];
    pixman_fill(frame.pixels, frame.stride, 32, b.x1, b.y1, b.x2 - b.x1, b.y2 - b.y1, kNoWindowPixel);
  }
}

// Copies or blends the layer's pixels of the area (frame coordinates).
void Draw(Surface &frame, POINT origin, const Layer &layer, const Region &area) {
  const int dx = layer.rect.left - origin.x, dy = layer.rect.top - origin.y;
  int count = 0;
  const pixman_box32_t *boxes = area.Boxes(&count);
  const Surface &from = *layer.surface;
  if (layer.alpha == 255) {
    for (int i = 0; i < count; ++i) {
      const pixman_box32_t &b = boxes[i];
      pixman_blt(from.pixels, frame.pixels, from.stride, frame.stride, 32, 32, b.x1 - dx, b.y1 - dy, b.x1, b.y1,
                 b.x2 - b.x1, b.y2 - b.y1);
    }
    return;
  }
  const pixman_color_t colour{0, 0, 0, uint16_t(layer.alpha * 0x101)};
  pixman_image_t *mask = pixman_image_create_solid_fill(&colour);
  if (!mask) return;
  for (int i = 0; i < count; ++i) {
    const pixman_box32_t &b = boxes[i];
    pixman_image_composite32(PIXMAN_OP_OVER, from.image, mask, frame.image, b.x1 - dx, b.y1 - dy, 0, 0, b.x1, b.y1,
                             b.x2 - b.x1, b.y2 - b.y1);
  }
  pixman_image_unref(mask);
}
}  // namespace

void ComposeLayers(Surface &frame, POINT origin, const Region &dirty, const std::vector<Layer> &layers) {
  Region area(dirty);
  area.Offset(-origin.x, -origin.y);
  area.IntersectRect(RECT{0, 0, frame.width, frame.height});
  if (area.Empty()) return;
  // The common repaint: the area lies wholly on the front layer, an opaque
  // one, so it is all that shows there.
  if (!layers.empty() && layers.back().alpha == 255 && Covers(InFrame(layers.back().rect, origin), area)) {
    Draw(frame, origin, layers.back(), area);
    return;
  }
  // Front to back: each layer's part, and what the opaque ones cover.
  std::vector<Region> parts(layers.size());
  Region covered;
  for (size_t i = layers.size(); i-- > 0;) {
    const Layer &layer = layers[i];
    const Region placed(InFrame(layer.rect, origin));
    parts[i] = area;
    parts[i].Intersect(placed);
    parts[i].Subtract(covered);
    if (layer.alpha == 255) covered.Unite(placed);
  }
  Region bare(area);
  bare.Subtract(covered);
  Fill(frame, bare);
  for (size_t i = 0; i < layers.size(); ++i)
    if (!parts[i].Empty()) Draw(frame, origin, layers[i], parts[i]);
}
}  // namespace platform::window_detail
