// Device-independent bitmaps as the host bitmaps handle them: a 40-byte
// information header (or a 12-byte old-style one) followed by its colour
// table, and pixel rows padded to 32 bits. Internal to the image manager.
#pragma once

#include <cstddef>

#include "platform/gdi/gdi.h"
#include "zr/types.h"

// The colour-table entries of a header: its used-colours count when that
// is not 0, else 2, 16 or 256 for 1, 4 or 8 bits a pixel, none above.
// 12-byte headers have 3-byte entries, 40-byte ones 4-byte entries.
int32 IDIBColourCount(const platform::BITMAPINFO *info);
// Bytes of the header with its table; bytes of the pixel rows.
size_t IDIBInfoSize(const platform::BITMAPINFO *info);
size_t IDIBBitsSize(const platform::BITMAPINFO *info);
// A device bitmap compatible with dc (a screen memory context when 0)
// made from the header and rows (CBM_INIT, RGB colours). A failure is
// tried once more from a fresh copy of the blocks; a second failure is
// the internal warning "still failed to CreateDIBitmap" and 0.
platform::HBITMAP IDIBToDevice(platform::HDC dc, const platform::BITMAPINFO *info, const void *bits);
