// The two sections the 3-D pixel exchange works through, kept between
// calls and only ever grown: a 32-bit colour section selected into a memory
// context with the engine palette, and a one-bit mask section for masked
// transfers. Both hold their rows bottom-up, so a rect of w x h pixels
// sits in their bottom-left corner: memory rows 0 to h - 1, bytes 0 on.
// Main thread only.
#pragma once

#include "platform/gdi/gdi.h"
#include "zr/types.h"

struct MesaColourBuffer {
  platform::HDC dc = 0;
  platform::HBITMAP bitmap = 0;
  uInt8 *bits = nullptr;  // pixels B, G, R, A
  int32 width = 0, height = 0;
  int32 stride = 0;  // bytes a row
};

struct MesaMaskBuffer {
  platform::HBITMAP bitmap = 0;
  uInt8 *bits = nullptr;  // most significant bit leftmost; 1 where the colour buffer shows
  int32 width = 0, height = 0;
  int32 stride = 0;  // bytes a row
};

// Makes sure the colour buffer holds at least width x height, remaking it
// at the larger of the old and new sizes when it does not: 0; 2 when the
// header, the context or the section cannot be had, 1 when the palette or
// the section cannot be selected (warned). On failure no buffer is left.
[[nodiscard]] MgErr MesaEnsureColourBuffer(int32 width, int32 height);
// The same for the mask buffer.
[[nodiscard]] MgErr MesaEnsureMaskBuffer(int32 width, int32 height);
const MesaColourBuffer &MesaColour(void);
const MesaMaskBuffer &MesaMask(void);
// Deletes both buffers (image-manager shutdown); a context or section
// that cannot be deleted is an internal warning.
void MesaDeleteBuffers(void);
