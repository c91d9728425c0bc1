// An open polyline through points {v, h} in a system colour.
#pragma once

#include <initializer_list>

#include "zr/draw.h"
#include "zr/look.h"

inline void LookPolyLine(int32 colour, std::initializer_list<Point> points) {
  DSelectNormPen(LookColor(colour), LookColor(colour));
  DPolyLine(points.begin(), int32(points.size()) - 1);
}

// A point {v, h} from coordinates computed in 32 bits.
inline Point LookPoint(int32 v, int32 h) { return Point{int16(v), int16(h)}; }
