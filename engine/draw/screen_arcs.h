// The device points that bound an arc: angles are whole degrees, 0 at 12
// o'clock and growing clockwise, while the device draws arcs
// counter-clockwise from the ray through one point to the ray through
// another.
#pragma once

#include "zr/geometry.h"
#include "zr/types.h"

// The point at the angle on the ellipse of the device rect, truncated
// toward zero. At a multiple of 90 degrees the point moves one pixel out
// of the rect's middle: with `flag` set 0 degrees one to the right and 90
// one down, with it clear 180 one to the right and 270 one down.
Point DArcPoint(const Rect &rect, int32 angle, bool flag);

// The start and end points of the device arc for the arc of arcAngle
// degrees from startAngle (negative: counter-clockwise). An arc of less
// than half a turn whose two points fall on one pixel has its end point
// moved one pixel along, so that the device does not draw the whole
// ellipse.
void DArcPoints(const Rect &rect, int32 startAngle, int32 arcAngle, Point *p1, Point *p2);
