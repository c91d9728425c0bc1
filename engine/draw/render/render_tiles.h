// Cutting a rectangle into tiles the renderer can draw at once: per side
// the smallest number k of equal steps with size / k <= 466 (integer
// division); each tile is size / k + 1 pixels, so neighbours share an edge
// pixel, and the last runs to the rectangle's end.
#pragma once

#include "zr/geometry.h"

constexpr int32 kRMMaxTileStep = 466;

// The number of steps for a side of size pixels (at least 1).
int32 RMTileCount(int32 size);
// The span [*start, *end) of tile i of count along a side from origin of
// size pixels. Work that changes the pixels it reads (fades, blends) asks
// for tiles without the shared edge, so no pixel is changed twice.
void RMTileSpan(int32 origin, int32 size, int32 count, int32 i, int32 *start, int32 *end, bool shareEdges = true);
// Tile (column, row) of the rect cut into columns x rows.
Rect RMTileOf(const Rect &rect, int32 columns, int32 rows, int32 column, int32 row, bool shareEdges = true);
