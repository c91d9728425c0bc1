// The 3-D renderer's pixels to and from the current port.
//
// The renderer hands over rows of R, G, B, A bytes, bottom row first. They
// travel through the shared colour buffer (mesa_buffer_store.h), whose
// rows run bottom up too: caller row y is buffer memory row y, and the
// rect's pixels are the buffer's bottom-left corner, which blits address
// as the rows from (buffer height - rect height) down. From there a blit
// takes them to the rect mapped to window coordinates, or back. Masked
// puts go through the one-bit mask buffer, built alongside from the
// pixels' alpha; alpha puts premultiply and blend with AlphaBlend of the
// system's image library, bound by name on first use.
//
// A blit that fails is reported and the operation still answers 0: the
// renderer draws on, and the next paint tries again.
#include <cstddef>
#include <cstring>

#include "draw/draw_services.h"
#include "draw/images/image_manager_steps.h"
#include "draw/images/mesa_buffer_store.h"
#include "platform/gdi/gdi.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/extcode.h"
#include "zr/images.h"
#include "zr/regions.h"

namespace {
using AlphaBlendFunction = decltype(&platform::AlphaBlend);

// The buffer's pixels where the mask bit is set, the destination's
// elsewhere.
constexpr uInt32 kMaskedCopy = 0xAACC0020;

ExtLibModule gImageLibrary = nullptr;
AlphaBlendFunction gAlphaBlend = nullptr;

// AlphaBlend of "msimg32.dll", bound on first use; null when it cannot be.
AlphaBlendFunction BoundAlphaBlend() {
  if (gAlphaBlend) return gAlphaBlend;
  ExtLibModule library = nullptr;
  if (LoadExternalLib("msimg32.dll", &library, nullptr) != kErrNone) return nullptr;
  void *function = nullptr;
  if (LoadExternalFunc("AlphaBlend", &library, &function) != kErrNone) {
    UnloadExternalLib(library);
    return nullptr;
  }
  gImageLibrary = library;
  gAlphaBlend = reinterpret_cast<AlphaBlendFunction>(function);
  return gAlphaBlend;
}

// One transfer: the rect's size, where it lands in the port, and where it
// sits in the colour buffer as blits see it.
struct Transfer {
  platform::HDC port;
  int32 width, height;
  Rect dest;  // window coordinates
  int32 destWidth, destHeight;
  int32 bufferTop;

  Transfer(const Rect &rect, const MesaColourBuffer &buffer)
      : port(platform::HDC(gPort.hdc)),
        width(RectWidth(&rect)),
        height(RectHeight(&rect)),
        dest(DMapRectToOS(&rect)),
        destWidth(RectWidth(&dest)),
        destHeight(RectHeight(&dest)),
        bufferTop(buffer.height - height) {}
  bool Resized() const { return destWidth != width || destHeight != height; }
  bool Stretched() const { return Resized() || IGetExportMode() == kExportPanelImage; }
};

uInt8 *RowOf(void *rows, int32 rowLength, int32 y) { return static_cast<uInt8 *>(rows) + ptrdiff_t(y) * rowLength; }
uInt8 *BufferRow(int32 y) { return MesaColour().bits + ptrdiff_t(y) * MesaColour().stride; }

MgErr PutToPort(const Transfer &t) {
  const MesaColourBuffer &b = MesaColour();
  if (!(platform::GetDeviceCaps(t.port, platform::RASTERCAPS) & platform::RC_BITBLT)) {
    DPrintf("Bad DeviceCaps for kPutMesaBuffer in IMesaBuffer");
    return kErrNone;
  }
  const bool copied = t.Stretched() ? platform::StretchBlt(t.port, t.dest.left, t.dest.top, t.destWidth, t.destHeight,
                                                           b.dc, 0, t.bufferTop, t.width, t.height, platform::SRCCOPY)
                                    : platform::BitBlt(t.port, t.dest.left, t.dest.top, t.width, t.height, b.dc, 0,
                                                       t.bufferTop, platform::SRCCOPY);
  if (!copied) DPrintf("Failed the kPutMesaBuffer in IMesaBuffer!");
  return kErrNone;
}

// The port's pixels under the transfer into the buffer; where they cannot
// be read the buffer is cleared.
void GetFromPort(const Transfer &t) {
  const MesaColourBuffer &b = MesaColour();
  const bool able = platform::GetDeviceCaps(t.port, platform::TECHNOLOGY) == platform::DT_RASDISPLAY &&
                    (platform::GetDeviceCaps(t.port, platform::RASTERCAPS) & platform::RC_BITBLT);
  const char *failure = "Bad DeviceCaps for kGetMesaBuffer in IMesaBuffer!";
  if (able) {
    const bool copied = t.Stretched()
                            ? platform::StretchBlt(b.dc, 0, t.bufferTop, t.width, t.height, t.port, t.dest.left,
                                                   t.dest.top, t.destWidth, t.destHeight, platform::SRCCOPY)
                            : platform::BitBlt(b.dc, 0, t.bufferTop, t.width, t.height, t.port, t.dest.left, t.dest.top,
                                               platform::SRCCOPY);
    if (copied) return;
    failure = "Failed the kGetMesaBuffer in IMesaBuffer!";
  }
  std::memset(b.bits, 0, size_t(b.stride) * size_t(b.height));
  DPrintf("%s", failure);
}

// The buffer's B, G, R into the caller's R, G, B; the caller's alpha
// bytes stay. A pixel at a time as one word: read as a little-endian word,
// B, G, R, X byte-swapped and shifted down is R, G, B.
void HandOutColours(const Transfer &t, void *rows, int32 rowLength) {
  for (int32 y = 0; y < t.height; ++y) {
    const uInt8 *from = BufferRow(y);
    uInt8 *to = RowOf(rows, rowLength, y);
    for (int32 x = 0; x < t.width; ++x, from += 4, to += 4) {
      uInt32 source, dest;
      std::memcpy(&source, from, 4);
      std::memcpy(&dest, to, 4);
      dest = (dest & 0xFF000000) | (__builtin_bswap32(source) >> 8);
      std::memcpy(to, &dest, 4);
    }
  }
}

MgErr PutMasked(const Transfer &t, void *rows, int32 rowLength) {
  const MesaMaskBuffer &m = MesaMask();
  std::memset(m.bits, 0, size_t(m.stride) * size_t(m.height));
  CopyPixelRows(rows, rowLength, MesaColour().bits, MesaColour().stride, t.height, t.width, 2);
  for (int32 y = 0; y < t.height; ++y) {
    const uInt8 *pixel = RowOf(rows, rowLength, y);
    uInt8 *maskRow = m.bits + ptrdiff_t(y) * m.stride;
    for (int32 x = 0; x < t.width; ++x, pixel += 4)
      if (pixel[3]) maskRow[x >> 3] |= uInt8(0x80 >> (x & 7));
  }
  if (t.Resized()) DPrintf("MaskBlt doesn't support scaling.");
  if (!platform::MaskBlt(t.port, t.dest.left, t.dest.top, t.width, t.height, MesaColour().dc, 0, t.bufferTop, m.bitmap,
                         0, m.height - t.height, kMaskedCopy))
    DPrintf("Failed the kPutMaskedMesaBuffer in IMesaBuffer!");
  return kErrNone;
}

// One channel scaled by alpha / 255, rounded down.
uInt8 Premultiplied(uInt8 channel, uInt8 alpha) { return uInt8(uInt32(channel) * alpha / 255); }

MgErr PutBlended(const Transfer &t, void *rows, int32 rowLength) {
  for (int32 y = 0; y < t.height; ++y) {
    const uInt8 *from = RowOf(rows, rowLength, y);
    uInt8 *to = BufferRow(y);
    for (int32 x = 0; x < t.width; ++x, from += 4, to += 4) {
      const uInt8 a = from[3];
      to[0] = Premultiplied(from[2], a), to[1] = Premultiplied(from[1], a), to[2] = Premultiplied(from[0], a);
      to[3] = a;
    }
  }
  const AlphaBlendFunction blend = BoundAlphaBlend();
  const platform::BLENDFUNCTION sourceOver{platform::AC_SRC_OVER, 0, 255, platform::AC_SRC_ALPHA};
  if (!blend || !blend(t.port, t.dest.left, t.dest.top, t.destWidth, t.destHeight, MesaColour().dc, 0, t.bufferTop,
                       t.width, t.height, sourceOver))
    DPrintf("Failed the kPutAlphaMesaBuffer in IMesaBuffer!");
  return kErrNone;
}

bool ReadsOrWritesRows(int32 op) {
  switch (op) {
    case kPutMesaBuffer:
    case kGetMesaBuffer:
    case kPutMaskedMesaBuffer:
    case kPutAlphaMesaBuffer:
    case kPutRawMesaBuffer:
    case kGetRawMesaBuffer: return true;
    default: return false;
  }
}
}  // namespace

MgErr IMesaBuffer(const Rect *rect, void *rows, int32 op, int32 rowLength, MesaExchange *, void *) {
  if (!rect) return kErrArg;
  if (DEmptyRect(rect)) return kErrNone;
  if (!rows && ReadsOrWritesRows(op)) return kErrArg;
  const int32 width = RectWidth(rect), height = RectHeight(rect);
  if (MgErr err = MesaEnsureColourBuffer(width, height)) return err;
  if (op == kPutMaskedMesaBuffer)
    if (MgErr err = MesaEnsureMaskBuffer(width, height)) return err;
  const Transfer t(*rect, MesaColour());
  switch (op) {
    case kPutMesaBuffer:
    case kPutRawMesaBuffer:
      CopyPixelRows(rows, rowLength, MesaColour().bits, MesaColour().stride, height, width,
                    op == kPutMesaBuffer ? 2 : 3);
      return PutToPort(t);
    case kGetMesaBuffer:
    case kGetRawMesaBuffer:
      GetFromPort(t);
      if (op == kGetMesaBuffer)
        HandOutColours(t, rows, rowLength);
      else
        CopyPixelRows(MesaColour().bits, MesaColour().stride, rows, rowLength, height, width, 3);
      return kErrNone;
    case kPutMaskedMesaBuffer: return PutMasked(t, rows, rowLength);
    case kPutAlphaMesaBuffer: return PutBlended(t, rows, rowLength);
    case kReleaseDirectMesaBuffer:
    case kAcquireDirectMesaBuffer: DPrintf("failed to acquire, get native, etc"); return kErrArg;
    default: DInternalWarn("Tried an unknown IMesaBuffer operation, what are you doing here?!?!"); return kErrNone;
  }
}

// Direct access is never granted, so none is ever outstanding: a request
// for it is refused without asking the buffer. Giving it back asks, and
// is refused there.
MgErr IAcquireMesaBuffer(const Rect *, void *) { return kErrArg; }

MgErr IReleaseMesaBuffer(const Rect *rect, void *direct) {
  return IMesaBuffer(rect, nullptr, kReleaseDirectMesaBuffer, 0, nullptr, direct);
}

void IFreeMesaBuffer(void) {
  MesaDeleteBuffers();
  if (gImageLibrary) UnloadExternalLib(gImageLibrary);
  gImageLibrary = nullptr;
  gAlphaBlend = nullptr;
}
