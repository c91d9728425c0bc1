// Surfaces: pixman images of 32 bits a pixel whose memory is our own, so
// that the drawing code writes rows directly and pixman composes them.
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
// Larger surfaces than this are refused rather than tried.
constexpr int64_t kMaxPixels = int64_t(1) << 26;
}  // namespace

std::shared_ptr<Surface> Surface::Make(int width, int height, int depth) {
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxPixels) return nullptr;
  auto surface = std::make_shared<Surface>();
  surface->pixels = static_cast<uint32_t *>(std::calloc(size_t(width) * height, sizeof(uint32_t)));
  if (!surface->pixels) return nullptr;
  surface->width = width;
  surface->height = height;
  surface->stride = width;
  surface->depth = depth;
  surface->image = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, surface->pixels, width * 4);
  if (!surface->image) return nullptr;
  return surface;
}

Surface::~Surface() {
  if (image) pixman_image_unref(image);
  std::free(pixels);
}
}  // namespace platform::gdi_detail
