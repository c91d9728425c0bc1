// Anti-aliased polylines: each tile of the bounds is read from the port
// into the render buffer, the lines are drawn over it by OpenGL with line
// and point smoothing and blending, and the tile is written back.
#include <cstring>

#include "draw/draw_services.h"
#include "draw/render/render.h"
#include "draw/render/render_context.h"
#include "draw/render/render_tiles.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/images.h"
#include "zr/pens.h"

namespace {
// Line stipple patterns by dash style, drawn at factor 2.
GLushort StippleOf(int32 style) {
  switch (style) {
    case 1: return 0xFFF0;
    case 2: return 0xCCCC;
    case 3: return 0xFC30;
    case 4: return 0xFCCC;
    default: return 0xFFFF;
  }
}

int32 DrawAALinesTile(const Point *points, int32 segments, const Rect &tile) {
  const int32 width = RectWidth(&tile), height = RectHeight(&tile);
  const RMGLTable *gl = RMSetupContext(width, height);
  if (!gl) {
    DInternalWarn("Unable to Create OpenGL context for antialiased lines.");
    return 0;
  }
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  // Port coordinates onto the buffer, whose rows run bottom-up.
  gl->glOrtho(tile.left, tile.right, tile.bottom, tile.top, -100, 1000);
  gl->glMatrixMode(GL_MODELVIEW);
  gl->glScissor(0, 0, width, height);
  gl->glViewport(0, 0, width, height);

  // What the port shows, so the lines are blended over it.
  const int32 count = width * height;
  uInt32 *dest = RMDestPixels(count);
  if (!dest) return 0;
  std::memset(dest, 0xFF, size_t(count) * 4);
  (void)IMesaBuffer(&tile, dest, kGetMesaBuffer, 4 * width, nullptr, nullptr);
  // The library renders into a framebuffer of its own and copies it over
  // the buffer when it finishes: what the port shows is drawn into it
  // first, with its bottom-left corner at the tile's.
  gl->glRasterPos2f(float(tile.left), float(tile.bottom));
  gl->glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, dest);

  PenState pen{};
  (void)DGetPenState(kCurrentPen, kPenAll, &pen);
  DColor colour = pen.foreColor;
  (void)DResolveColor(&colour);
  gl->glColor4f(float(colour >> 16 & 0xFF) / 255, float(colour >> 8 & 0xFF) / 255, float(colour & 0xFF) / 255, 1);
  const int32 penWidth = pen.size ? pen.size : 1;
  gl->glLineWidth(float(penWidth + 0.5));
  gl->glPointSize(float(penWidth - 0.5));
  gl->glLineStipple(2, StippleOf(pen.style));
  gl->glEnable(GL_POINT_SMOOTH);
  gl->glEnable(GL_LINE_SMOOTH);
  gl->glEnable(GL_BLEND);
  gl->glEnable(GL_LINE_STIPPLE);
  gl->glShadeModel(GL_SMOOTH);
  gl->glLoadIdentity();
  const auto at = [gl](const Point &p) { gl->glVertex2f(float(p.h + 0.5), float(p.v + 0.5)); };
  if (pen.style != 0) {
    gl->glBegin(GL_LINE_STRIP);
    for (int32 i = 0; i <= segments; ++i) at(points[i]);
    gl->glEnd();
  } else {
    gl->glBegin(GL_LINES);
    for (int32 i = 0; i < segments; ++i) at(points[i]), at(points[i + 1]);
    gl->glEnd();
    if (penWidth > 1 && segments > 1) {
      // Round off the joints a wide pen leaves open between segments.
      gl->glBegin(GL_POINTS);
      for (int32 i = 1; i < segments; ++i) gl->glVertex2f(float(points[i].h), float(points[i].v + 0.75));
      gl->glEnd();
    }
  }
  gl->glFinish();
  gl->glDisable(GL_POINT_SMOOTH);
  gl->glDisable(GL_LINE_SMOOTH);
  gl->glDisable(GL_BLEND);
  gl->glDisable(GL_LINE_STIPPLE);
  std::memcpy(dest, RMRenderPixels(), size_t(count) * 4);
  (void)IMesaBuffer(&tile, dest, kPutMesaBuffer, 4 * width, nullptr, nullptr);
  return 1;
}
}  // namespace

int32 RMDrawAALines(const Point *points, int32 segments, const Rect *bounds) {
  if (gPort.recording) {
    (void)IRecord(kOpPolyLine, segments, points);
    return 1;
  }
  if (!points || segments <= 0 || !bounds || DEmptyRect(bounds)) return 1;
  const int32 columns = RMTileCount(RectWidth(bounds)), rows = RMTileCount(RectHeight(bounds));
  int32 result = 1;
  for (int32 row = 0; row < rows; ++row)
    for (int32 column = 0; column < columns; ++column) {
      Rect tile = RMTileOf(*bounds, columns, rows, column, row);
      // A pixel more above and to the left, for the smoothing's fringe.
      tile.top = int16(tile.top - 1), tile.left = int16(tile.left - 1);
      if (!DrawAALinesTile(points, segments, tile)) result = 0;
    }
  return result;
}
