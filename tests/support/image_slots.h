// Image entries written straight into slots of the image table, for tests
// of the code that reads entries: icons of kinds 1 to 4 owning a copy of
// the bits given, and icon families naming member entries.
#pragma once

#include <vector>

#include "zr/images.h"
#include "zr/types.h"

// An entry of the kind, flags and words; 0 when the table is full.
ImageID FillImageSlot(int32 kind, int32 flags, uintptr_t w1, uintptr_t w2 = 0, uintptr_t w3 = 0, uintptr_t w4 = 0);
// An owned icon of kind 1 to 4 holding a copy of the bits in an AZ handle,
// with the host bitmap given (0: none).
ImageID FillIconSlot(int32 kind, const std::vector<uInt8> &bits, uintptr_t hostBitmap = 0);
// A family of the members given (0: absent).
ImageID FillFamilySlot(ImageID oneBit, ImageID fourBit, ImageID eightBit, ImageID mask);
// 32 rows of 32 one-bit pixels (bit 31 - h of row v) as the 128 bytes of
// an icon or its mask.
std::vector<uInt8> OneBitIcon(const std::vector<uInt32> &rows);
