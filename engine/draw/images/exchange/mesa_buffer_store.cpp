// The colour and mask sections of the 3-D pixel exchange: made on first
// use, remade larger when a rect does not fit, deleted at image-manager
// shutdown.
//
// The colour section's header is the 108-byte one with colour masks (red
// 0xFF0000, green 0xFF00, blue 0xFF, alpha 0xFF000000), the three colour
// masks repeated after it; its height is positive, so its rows run bottom
// up like the caller's. The mask section is a one-bit section with a black
// and white table, bottom up too.
#include "draw/images/mesa_buffer_store.h"

#include <algorithm>
#include <cstring>

#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"

namespace {
MesaColourBuffer gColour;
MesaMaskBuffer gMask;

constexpr uInt32 kRedMask = 0xFF0000, kGreenMask = 0xFF00, kBlueMask = 0xFF, kAlphaMask = 0xFF000000;
// The header, the colour masks after it.
constexpr size_t kColourHeaderBytes = platform::kV4HeaderSize + 3 * sizeof(uInt32);
// The 40-byte header and its two colours.
constexpr size_t kMaskHeaderBytes = platform::kInfoHeaderSize + 2 * sizeof(platform::RGBQUAD);

void PutWord(UPtr header, size_t offset, uInt32 value) { std::memcpy(header + offset, &value, sizeof value); }

// The fields the two headers share, 40-byte layout.
void PutInfoHeader(UPtr header, uInt32 size, int32 width, int32 height, uInt16 bitCount, uInt32 compression) {
  platform::BITMAPINFOHEADER info{};
  info.biSize = size;
  info.biWidth = width;
  info.biHeight = height;
  info.biPlanes = 1;
  info.biBitCount = bitCount;
  info.biCompression = compression;
  std::memcpy(header, &info, sizeof info);
}

// A zeroed header block, or null (warned).
UPtr NewHeader(size_t bytes) {
  UPtr header = DSNewPClr(bytes);
  if (!header) DWarn("Failed to allocate BITMAPINFO.");
  return header;
}

void DeleteColourBuffer() {
  if (gColour.dc) (void)platform::DeleteDC(gColour.dc);
  if (gColour.bitmap) (void)platform::DeleteObject(gColour.bitmap);
  gColour = MesaColourBuffer{};
}

void DeleteMaskBuffer() {
  if (gMask.bitmap) (void)platform::DeleteObject(gMask.bitmap);
  gMask = MesaMaskBuffer{};
}

// Builds the colour buffer of the size into gColour; on failure leaves
// what it made in gColour for the caller to delete.
MgErr MakeColourBuffer(UPtr header, int32 width, int32 height) {
  PutInfoHeader(header, platform::kV4HeaderSize, width, height, 32, platform::BI_BITFIELDS);
  const uInt32 masks[] = {kRedMask, kGreenMask, kBlueMask, kAlphaMask};
  for (size_t i = 0; i < 4; ++i) PutWord(header, platform::kV4RedMaskOffset + 4 * i, masks[i]);
  for (size_t i = 0; i < 3; ++i) PutWord(header, platform::kV4HeaderSize + 4 * i, masks[i]);

  gColour.dc = platform::CreateCompatibleDC(0);
  if (!gColour.dc) {
    DWarn("Unable to create DC");
    return kErrMemFull;
  }
  if (!platform::SelectPalette(gColour.dc, platform::HPALETTE(gDefaultWinPalette), false)) {
    DWarn("Unable to set palette");
    return kErrArg;
  }
  void *bits = nullptr;
  gColour.bitmap = platform::CreateDIBSection(gColour.dc, reinterpret_cast<const platform::BITMAPINFO *>(header),
                                              kColourHeaderBytes, platform::DIB_RGB_COLORS, &bits);
  if (!gColour.bitmap) {
    DWarn("Unable to create DIB Section");
    return kErrMemFull;
  }
  if (!platform::SelectObject(gColour.dc, gColour.bitmap)) {
    DWarn("Unable to select the bitmap to the DC");
    return kErrArg;
  }
  gColour.bits = static_cast<uInt8 *>(bits);
  gColour.width = width;
  gColour.height = height;
  gColour.stride = 4 * width;
  return kErrNone;
}

MgErr MakeMaskBuffer(UPtr header, int32 width, int32 height) {
  PutInfoHeader(header, platform::kInfoHeaderSize, width, height, 1, platform::BI_RGB);
  PutWord(header, platform::kInfoHeaderSize + 4, 0x00FFFFFF);  // colour 0 black, colour 1 white
  void *bits = nullptr;
  gMask.bitmap = platform::CreateDIBSection(0, reinterpret_cast<const platform::BITMAPINFO *>(header), kMaskHeaderBytes,
                                            platform::DIB_RGB_COLORS, &bits);
  if (!gMask.bitmap) {
    DWarn("Unable to create DIB Section for mask");
    return kErrMemFull;
  }
  gMask.bits = static_cast<uInt8 *>(bits);
  gMask.width = width;
  gMask.height = height;
  gMask.stride = ((width + 7) / 8 + 3) & ~3;
  return kErrNone;
}
}  // namespace

MgErr MesaEnsureColourBuffer(int32 width, int32 height) {
  if (gColour.bits && gColour.width >= width && gColour.height >= height) return kErrNone;
  width = std::max(width, gColour.width);
  height = std::max(height, gColour.height);
  DeleteColourBuffer();
  UPtr header = NewHeader(kColourHeaderBytes);
  if (!header) return kErrMemFull;
  const MgErr err = MakeColourBuffer(header, width, height);
  (void)DSDisposePtr(header);
  if (err) DeleteColourBuffer();
  return err;
}

MgErr MesaEnsureMaskBuffer(int32 width, int32 height) {
  if (gMask.bits && gMask.width >= width && gMask.height >= height) return kErrNone;
  width = std::max(width, gMask.width);
  height = std::max(height, gMask.height);
  DeleteMaskBuffer();
  UPtr header = NewHeader(kMaskHeaderBytes);
  if (!header) return kErrMemFull;
  const MgErr err = MakeMaskBuffer(header, width, height);
  (void)DSDisposePtr(header);
  if (err) DeleteMaskBuffer();
  return err;
}

const MesaColourBuffer &MesaColour(void) { return gColour; }
const MesaMaskBuffer &MesaMask(void) { return gMask; }

void MesaDeleteBuffers(void) {
  if (gColour.dc && !platform::DeleteDC(gColour.dc)) DInternalWarn("Unable to delete IGetMesaBuffer DC");
  if (gColour.bitmap && !platform::DeleteObject(gColour.bitmap))
    DInternalWarn("Unable to delete IGetMesaBuffer bitmap");
  if (gMask.bitmap && !platform::DeleteObject(gMask.bitmap))
    DInternalWarn("Unable to delete IGetMesaBuffer mask bitmap");
  gColour = MesaColourBuffer{};
  gMask = MesaMaskBuffer{};
}
