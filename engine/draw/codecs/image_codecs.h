// The engine's pixel data to PNG files.
#pragma once

#include "zr/colors.h"
#include "zr/path.h"
#include "zr/types.h"

// 0 when the file was written; 1 for a bad argument (a width or height of 0
// among them: the file is not touched), 2 without memory, 6 when the file
// cannot be written (see png_codec.h).
ZR_EXPORT MgErr ZRImageDataToPNG(Path path, int32 level, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                                 const DColor *colours, int32 count);
