// Fuzzes device-independent bitmaps from outside: a header block and pixel
// rows through CreateDIBitmap (and SetDIBits and StretchDIBits), then read
// back through GetDIBits with the same header. The input is a flags byte
// (bit 0: the context holds a one-bit bitmap), the header block's length
// (u16, little-endian), the header block, then the rows. Every input must
// be refused or read without a crash, a sanitizer report or a leak.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/leak_guard.h"
#include "fuzz/support/memory_canvas.h"
#include "platform/gdi/gdi.h"

namespace {
using namespace platform;

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (size < 3) return;
  const bool mono = bytes[0] & 1;
  const size_t headerSize = size_t(bytes[1] | bytes[2] << 8);
  if (3 + headerSize > size) return;
  // Copies of exactly the bytes given, so the sanitizer sees any read past them.
  std::vector<uint8_t> header(bytes + 3, bytes + 3 + headerSize);
  std::vector<uint8_t> rows(bytes + 3 + headerSize, bytes + size);
  const auto *info = reinterpret_cast<const BITMAPINFO *>(header.data());
  const MemoryCanvas target(1, mono ? 1 : 32);
  const HBITMAP made =
      CreateDIBitmap(target.dc, info, header.size(), CBM_INIT, rows.data(), rows.size(), DIB_RGB_COLORS);
  (void)StretchDIBits(target.dc, 0, 0, 1, 1, 0, 0, 3, 3, rows.data(), rows.size(), info, header.size(), DIB_RGB_COLORS,
                      SRCCOPY);
  if (!made) return;
  (void)SetDIBits(target.dc, made, 1, 2, rows.data(), rows.size(), info, header.size(), DIB_RGB_COLORS);
  BITMAP shape{};
  if (GetObject(made, sizeof shape, &shape) == int(sizeof shape)) {
    // Rows of up to 32 bits a pixel fit in four bytes a pixel.
    std::vector<uint8_t> back(size_t(shape.bmWidth) * size_t(shape.bmHeight) * 4);
    std::vector<uint8_t> asked = header;
    (void)GetDIBits(target.dc, made, 0, uint32_t(shape.bmHeight), back.data(), back.size(),
                    reinterpret_cast<BITMAPINFO *>(asked.data()), asked.size(), DIB_RGB_COLORS);
  }
  DeleteObject(made);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
