#include "platform/display/x11/x11_frame_presenter.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>

#include "platform/display/x11/x11_errors.h"

namespace platform::x11 {
namespace {
// The server stores the image's bytes as our frame holds them.
void MarkFrameByteOrder(XImage *image) {
  image->byte_order = LSBFirst;
  image->bitmap_bit_order = LSBFirst;
}
}  // namespace

FramePresenter::FramePresenter(::Display *display, ::Window window, Visual *visual)
    : display_(display), window_(window), visual_(visual) {
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  trySharedMemory_ = XShmQueryExtension(display_);
}

FramePresenter::~FramePresenter() {
  DropFrameSegment();
  XFreeGC(display_, gc_);
}

bool FramePresenter::TakesFrames(::Display *display, int screen, std::string *error) {
  const Visual *visual = DefaultVisual(display, screen);
  int formats = 0;
  XPixmapFormatValues *list = XListPixmapFormats(display, &formats);
  int bitsPerPixel = 0;
  for (int i = 0; i < formats; ++i)
    if (list[i].depth == 24) bitsPerPixel = list[i].bits_per_pixel;
  if (list) XFree(list);
  if (DefaultDepth(display, screen) != 24 || visual->c_class != TrueColor || visual->red_mask != 0xFF0000 ||
      visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF || bitsPerPixel != 32) {
    *error = "the X display's screen is not TrueColor of depth 24 at 32 bits a pixel";
    return false;
  }
  return true;
}

bool FramePresenter::Attach(int width, int height, XImage **out, XShmSegmentInfo *segment) {
  if (!trySharedMemory_) return false;
  *segment = XShmSegmentInfo{};
  XImage *image = XShmCreateImage(display_, visual_, 24, ZPixmap, nullptr, segment, unsigned(width), unsigned(height));
  if (!image) {
    trySharedMemory_ = false;
    return false;
  }
  MarkFrameByteOrder(image);
  const size_t bytes = size_t(image->bytes_per_line) * size_t(height);
  segment->shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  void *address = segment->shmid >= 0 ? shmat(segment->shmid, nullptr, 0) : reinterpret_cast<void *>(-1);
  if (address == reinterpret_cast<void *>(-1)) {
    if (segment->shmid >= 0) shmctl(segment->shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    *segment = XShmSegmentInfo{};
    trySharedMemory_ = false;
    return false;
  }
  segment->shmaddr = image->data = static_cast<char *>(address);
  segment->readOnly = True;
  // A server on another machine refuses the segment, and says so only in
  // an error that comes after the attach.
  ErrorTrap trap(display_);
  XShmAttach(display_, segment);
  const bool attached = !trap.Caught();
  // Marked for removal now, so it goes when both sides have let it go,
  // even when this process ends without detaching.
  shmctl(segment->shmid, IPC_RMID, nullptr);
  if (!attached) {
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(address);
    *segment = XShmSegmentInfo{};
    trySharedMemory_ = false;
    return false;
  }
  *out = image;
  return true;
}

void FramePresenter::DropFrameSegment() {
  if (!frameImage_) return;
  // The server lets the segment go; this process's mapping goes with the
  // last holder of the memory.
  XShmDetach(display_, &frameSegment_);
  XSync(display_, False);
  frameImage_->data = nullptr;
  XDestroyImage(frameImage_);
  frameImage_ = nullptr;
  frameSegment_ = XShmSegmentInfo{};
  frameMemory_.reset();
}

std::shared_ptr<uint32_t> FramePresenter::FrameMemory(int width, int height) {
  DropFrameSegment();
  if (width <= 0 || height <= 0) return nullptr;
  // The image keeps a pointer to its segment's record: the member's.
  XImage *image = nullptr;
  if (!Attach(width, height, &image, &frameSegment_)) return nullptr;
  frameImage_ = image;
  if (image->bytes_per_line != width * 4) {
    // Rows padded past the frame's: not a frame's memory.
    void *address = frameSegment_.shmaddr;
    DropFrameSegment();
    shmdt(address);
    return nullptr;
  }
  std::shared_ptr<uint32_t> memory(reinterpret_cast<uint32_t *>(frameSegment_.shmaddr),
                                   [](uint32_t *pixels) { shmdt(pixels); });
  frameMemory_ = memory;
  return memory;
}

bool FramePresenter::InFrameSegment(const FrameView &frame) const {
  return frameImage_ && !frameMemory_.expired() &&
         frame.pixels == reinterpret_cast<const uint32_t *>(frameImage_->data) && frame.width == frameImage_->width &&
         frame.height == frameImage_->height && frame.stride == frame.width;
}

void FramePresenter::PutRect(const FrameView &frame, const RECT &screenRect) {
  // Frame coordinates, clipped to the frame.
  const int left = std::max(0, int(screenRect.left - frame.origin.x));
  const int top = std::max(0, int(screenRect.top - frame.origin.y));
  const int right = std::min(frame.width, int(screenRect.right - frame.origin.x));
  const int bottom = std::min(frame.height, int(screenRect.bottom - frame.origin.y));
  if (left >= right || top >= bottom) return;
  const unsigned width = unsigned(right - left), height = unsigned(bottom - top);
  if (InFrameSegment(frame)) {
    XShmPutImage(display_, window_, gc_, frameImage_, left, top, left, top, width, height, False);
    return;
  }
  // The frame itself is the image: XPutImage copies the rect into the
  // request stream.
  XImage image{};
  image.width = frame.width;
  image.height = frame.height;
  image.format = ZPixmap;
  image.data = reinterpret_cast<char *>(const_cast<uint32_t *>(frame.pixels));
  image.bitmap_unit = 32;
  image.bitmap_pad = 32;
  image.depth = 24;
  image.bytes_per_line = frame.stride * 4;
  image.bits_per_pixel = 32;
  image.red_mask = visual_->red_mask;
  image.green_mask = visual_->green_mask;
  image.blue_mask = visual_->blue_mask;
  MarkFrameByteOrder(&image);
  if (!XInitImage(&image)) return;
  XPutImage(display_, window_, gc_, &image, left, top, left, top, width, height);
}

void FramePresenter::Present(const FrameView &frame, const RECT *rects, int count) {
  if (!frame.pixels || count <= 0) return;
  for (int i = 0; i < count; ++i) PutRect(frame, rects[i]);
  XSync(display_, False);
}
}  // namespace platform::x11
