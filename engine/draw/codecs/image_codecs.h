// The engine's pixel data to PNG files.
#pragma once

#include "zr/colors.h"
#include "zr/path.h"
#include "zr/types.h"

MgErr ZRImageDataToPNG(Path path, int32 level, int32 width, int32 height, int32 depth, const uInt8 *pixels,
                       const DColor *colours, int32 count);
