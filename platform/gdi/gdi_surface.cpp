// Surfaces: pixman images of 32 bits a pixel whose memory is our own, so
// that the drawing code writes rows directly and pixman composes them.
#include <cstdlib>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace platform::gdi_detail {
namespace {
// Rows of `width` pixels, the first of them at the start of the memory or,
// bottom row first, at its end.
std::shared_ptr<Surface> MakeRows(int width, int height, int depth, bool bottomUp) {
  if (width <= 0 || height <= 0 || int64_t(width) * height > kMaxSurfacePixels) return nullptr;
  auto surface = std::make_shared<Surface>();
  auto *memory = static_cast<uint32_t *>(std::calloc(size_t(width) * height, sizeof(uint32_t)));
  if (!memory) return nullptr;
  surface->memory = memory;
  surface->pixels = bottomUp ? memory + size_t(height - 1) * size_t(width) : memory;
  surface->width = width;
  surface->height = height;
  surface->stride = bottomUp ? -width : width;
  surface->depth = depth;
  surface->image = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, surface->pixels,
                                            surface->stride * int(sizeof(uint32_t)));
  if (!surface->image) return nullptr;
  return surface;
}
}  // namespace

std::shared_ptr<Surface> Surface::Make(int width, int height, int depth) {
  return MakeRows(width, height, depth, false);
}

std::shared_ptr<Surface> Surface::MakeShared(int width, int height, bool bottomUp) {
  return MakeRows(width, height, 32, bottomUp);
}

std::shared_ptr<Surface> Surface::MakeOver(std::shared_ptr<uint32_t> pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0 || int64_t(width) * height > kMaxSurfacePixels) return nullptr;
  auto surface = std::make_shared<Surface>();
  surface->pixels = pixels.get();
  surface->outside = std::move(pixels);
  surface->width = width;
  surface->height = height;
  surface->stride = width;
  surface->image =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, surface->pixels, width * int(sizeof(uint32_t)));
  if (!surface->image) return nullptr;
  return surface;
}

Surface::~Surface() {
  if (image) pixman_image_unref(image);
  std::free(memory);
  if (mono) std::free(mono->bits);
}
}  // namespace platform::gdi_detail
