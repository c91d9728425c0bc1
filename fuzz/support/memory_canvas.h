// A memory context of the drawing layer holding a bitmap of its own, for
// the fuzz targets that draw: made on construction, given back on
// destruction.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

struct MemoryCanvas {
  MemoryCanvas(int side, uint32_t bitsPerPixel) {
    dc = platform::CreateCompatibleDC(0);
    bitmap = platform::CreateBitmap(side, side, 1, bitsPerPixel, nullptr);
    previous = platform::SelectObject(dc, bitmap);
  }
  ~MemoryCanvas() {
    platform::SelectObject(dc, previous);
    platform::DeleteObject(bitmap);
    platform::DeleteDC(dc);
  }
  MemoryCanvas(const MemoryCanvas &) = delete;
  MemoryCanvas &operator=(const MemoryCanvas &) = delete;
  platform::HDC dc;
  platform::HBITMAP bitmap;
  platform::HGDIOBJ previous;
};
