// The 3-D part renderer.
//
// A request's drawRect is cut into tiles of at most 467 pixels a side;
// each tile is rendered on its own. Each axis is laid out as part_layout.h
// tells: the rendered area (the tile, widened for stretched and tiled
// parts) with a 2-pixel margin for the border effects is the render
// buffer. GL draws the model's image into it, the border effects work on
// it, and it is cached as it stands; stretched and tiled axes are then
// spread over the area, and the tile's pixels are composed over the port.
#include "draw/render/part_renderer.h"

#include <cmath>
#include <cstring>

#include "draw/render/part_layout.h"
#include "draw/render/part_models.h"
#include "draw/render/part_postprocess.h"
#include "draw/render/render.h"
#include "draw/render/render_cache.h"
#include "draw/render/render_context.h"
#include "draw/render/render_internal.h"
#include "draw/render/render_pixels.h"
#include "draw/render/render_tiles.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/images.h"

namespace {
bool gBusy = false;
bool gWireframe = false;
int32 gScreenDepth = -1;

// The pixels around the rendered area that the border effects look at.
constexpr int32 kBorderMargin = 2;

// A tray, tile or gap size at the picture scale factor (not-used stays so;
// a size never grows past what 16 bits hold, nor below 0).
int16 Scaled(int16 size, double factor) {
  if (size == kRMNotUsed || factor == 1.0) return size;
  double v = size * factor;
  if (!(v >= 0)) v = 0;
  if (v > 32767) v = 32767;
  return int16(std::lround(v));
}

// Where the model's image lies in the render buffer.
struct BufferPlace {
  int32 width, height;  // the buffer, margins included
  int32 margin;
  int32 inset;                                // the model drawn this far inside the image (blend border)
  int32 viewX, viewY, viewWidth, viewHeight;  // GL's viewport (from the bottom)
};

BufferPlace PlaceInBuffer(const RMPartRequest &r, const RMAxisLayout &x, const RMAxisLayout &y) {
  BufferPlace p{};
  p.margin = (r.flags & (kRMBlackBorder | kRMBlendBorder)) ? kBorderMargin : 0;
  p.inset = (r.flags & kRMBlendBorder) ? 1 : 0;
  p.width = x.Rendered() + 2 * p.margin, p.height = y.Rendered() + 2 * p.margin;
  p.viewWidth = x.ViewEnd() - x.ViewStart(), p.viewHeight = y.ViewEnd() - y.ViewStart();
  // The image starts at the area's top-left, after the margin.
  p.viewX = p.margin, p.viewY = p.height - p.margin - p.viewHeight;
  return p;
}

// glOrtho for the portion of the model's image that is rendered: the
// model's window spread over the image less the inset, cut to the portion.
void SetProjection(const RMGLTable *gl, const RMModel &model, const RMPartRequest &r, const RMAxisLayout &x,
                   const RMAxisLayout &y, const BufferPlace &place) {
  const bool turned = r.flags & kRMTurned;
  const double a = turned ? 1.0 / model.aspect : model.aspect;
  double ex = 1, ey = 1;
  if (r.mode == kRMShadowMode) {
    ex = turned ? model.shadowY : model.shadowX;
    ey = turned ? model.shadowX : model.shadowY;
    if (ex == -1 || ey == -1) {
      DInternalWarn("This model doesn't know how to see it's shadow.  Two more weeks of winter.");
      ex = ey = 1.0;
    }
  }
  double left, right, bottom, top;
  if (a > 1)
    left = -1, right = ex, bottom = -ey / a, top = 1 / a;
  else
    left = -a, right = a * ex, bottom = -ey, top = 1;
  const auto fraction = [&place](const RMAxisLayout &axis, int32 v) {
    const int32 inset = axis.image > 2 * place.inset ? place.inset : 0;
    return double(v - inset) / double(axis.image - 2 * inset);
  };
  const double l = left + fraction(x, x.ViewStart()) * (right - left);
  const double rt = left + fraction(x, x.ViewEnd()) * (right - left);
  const double t = top - fraction(y, y.ViewStart()) * (top - bottom);
  const double b = top - fraction(y, y.ViewEnd()) * (top - bottom);
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  gl->glOrtho(l, rt, b, t, -100, 1000);
  gl->glMatrixMode(GL_MODELVIEW);
  // The whole buffer is cleared (margins too); the model lands in the
  // viewport only.
  gl->glScissor(0, 0, place.width, place.height);
  gl->glViewport(place.viewX, place.viewY, place.viewWidth, place.viewHeight);
}

void SetMaterial(const RMGLTable *gl, GLenum name, uInt32 colour, uInt8 alpha) {
  const float v[4] = {float(colour >> 16 & 0xFF) / 255, float(colour >> 8 & 0xFF) / 255, float(colour & 0xFF) / 255,
                      float(alpha) / 255};
  gl->glMaterialfv(GL_FRONT, name, v);
}

void DrawModel(const RMGLTable *gl, const RMModel &model, const RMPartRequest &r, int32 width, int32 height) {
  gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SetMaterial(gl, GL_DIFFUSE, r.diffuse, r.alpha);
  SetMaterial(gl, GL_SPECULAR, r.specular, r.alpha);
  SetMaterial(gl, GL_AMBIENT, r.ambient, r.alpha);
  gl->glMaterialf(GL_FRONT, GL_SHININESS, r.shininess ? r.shininess : 128);
  gl->glPolygonMode(GL_FRONT_AND_BACK, gWireframe ? GL_LINE : GL_FILL);
  gl->glEnable(GL_LIGHTING);
  gl->glEnable(GL_DEPTH_TEST);
  gl->glShadeModel(GL_SMOOTH);
  gl->glLoadIdentity();
  if (r.mode == kRMShadowMode) {
    float shadow[16];
    RMShadowMatrix(r.shadowOffset, shadow);
    gl->glMultMatrixf(shadow);
  }
  if (r.matrix) gl->glMultMatrixf(r.matrix);
  if (RMResetLightEachDraw()) gl->glLightfv(GL_LIGHT0, GL_POSITION, kRMLightPosition);
  RMDrawModel(gl, model, width, height);
  gl->glFinish();
  gl->glDisable(GL_LIGHTING);
  gl->glDisable(GL_DEPTH_TEST);
}

RMCacheKey KeyOf(const RMPartRequest &r, const BufferPlace &place, const Rect &draw) {
  RMCacheKey k{};
  k.width = place.width, k.height = place.height;
  k.offsetX = place.viewX, k.offsetY = place.viewY;
  k.boundsWidth = RectWidth(&r.bounds), k.boundsHeight = RectHeight(&r.bounds);
  k.drawTop = draw.top - r.bounds.top, k.drawLeft = draw.left - r.bounds.left;
  k.drawBottom = draw.bottom - r.bounds.top, k.drawRight = draw.right - r.bounds.left;
  k.diffuse = r.diffuse, k.specular = r.specular, k.ambient = r.ambient;
  k.alpha = r.alpha, k.shininess = r.shininess, k.model = r.model;
  if (r.matrix) std::memcpy(k.matrix, r.matrix, sizeof k.matrix);
  k.mode = r.mode, k.flags = r.flags, k.shadowOffset = r.shadowOffset;
  k.polygonMode = gWireframe;
  return k;
}

// The decisions of steps that set flags: which paths the pixels take.
void DecideFlags(RMPartRequest &r, const RMModel &model) {
  const bool tiledWithGaps =
      (r.flags & kRMTile) && ((model.gapX && model.gapX != kRMNotUsed) || (model.gapY && model.gapY != kRMNotUsed));
  if (!(model.flags & kRMModelFillsRect) || tiledWithGaps) r.flags |= kRMNeedsMask;
  if (RMUseMaskBlit() && (r.flags & kRMNeedsMask) && !(r.flags & kRMTranslucent)) r.flags |= kRMMaskBlit;
  if (RMUseAlphaBlend() && ((r.flags & kRMTranslucent) || ((r.flags & kRMNeedsMask) && !RMUseMaskBlit())))
    r.flags |= kRMAlphaBlend;
  if (r.mode == kRMEmbossMode ||
      ((r.flags & (kRMTranslucent | kRMNeedsMask)) && !(r.flags & (kRMAlphaBlend | kRMMaskBlit))))
    r.flags |= kRMSoftware;
}

int32 DitherLevels(int32 depth) { return depth < 15 ? 6 : depth == 15 ? 32 : 0; }

// Moves the tile's pixels (at column x0, row y0 from the top of the
// buffer) to the buffer's start, rows bottom-up and tw pixels apart. Each
// row lands at or before where it was read, so rows move in place.
void GatherTile(uInt8 *buffer, const BufferPlace &place, int32 x0, int32 y0, int32 tw, int32 th) {
  if (tw == place.width && th == place.height) return;
  for (int32 row = 0; row < th; ++row) {  // from the bottom
    const int32 fromTop = y0 + th - 1 - row;
    const uInt8 *from = buffer + 4 * (size_t(place.height - 1 - fromTop) * size_t(place.width) + size_t(x0));
    std::memmove(buffer + 4 * size_t(row) * size_t(tw), from, size_t(tw) * 4);
  }
}

int32 Compose(RMPartRequest &r, const Rect &tile, uInt8 *pixels, int32 trayX, int32 trayY, int32 ditherLevels) {
  const int32 tw = RectWidth(&tile), th = RectHeight(&tile), count = tw * th;
  uInt32 *destPixels = RMDestPixels(count);
  if (!destPixels) return 0;
  uInt8 *dest = reinterpret_cast<uInt8 *>(destPixels);
  const bool software = r.flags & kRMSoftware;
  MesaExchange exchange{};
  if (trayX != kRMNotUsed && trayY != kRMNotUsed && (trayX & 1) && (trayY & 1)) {
    exchange.hInset = uInt16(trayX / 2), exchange.vInset = uInt16(trayY / 2);
    exchange.flags = !software ? 2 : ((r.flags & kRMMaskBlit) || !(r.flags & kRMNeedsMask)) ? 1 : 0;
  }
  if (software) {
    exchange.flags |= 4;
    std::memset(dest, 0xFF, size_t(count) * 4);
    (void)IMesaBufferFramed(&tile, dest, kGetMesaBuffer, &exchange);
  }
  if (r.mode == kRMEmbossMode) RMEmbossOntoDest(pixels, dest, count);
  if (ditherLevels) RMDither(pixels, tw, th, ditherLevels);
  if ((r.flags & kRMAlphaBlend) || !(r.flags & kRMTranslucent)) {
    if ((r.flags & (kRMAlphaBlend | kRMMaskBlit)) || !(r.flags & kRMNeedsMask)) {
      std::memcpy(dest, pixels, size_t(count) * 4);
    } else {
      for (int32 i = 0; i < count; ++i)
        if (pixels[4 * i + 3]) std::memcpy(dest + 4 * i, pixels + 4 * i, 4);
    }
  } else {
    RMBlendPixels(dest, pixels, count);
  }
  if (r.flags & kRMAlphaBlend)
    (void)IMesaBuffer(&tile, dest, kPutAlphaMesaBuffer, 4 * tw, nullptr, nullptr);
  else
    (void)IMesaBufferFramed(&tile, dest, (r.flags & kRMMaskBlit) ? kPutMaskedMesaBuffer : kPutMesaBuffer, &exchange);
  return 1;
}

int32 RenderPartTile(RMPartRequest &r, const Rect &tile) {
  if (gScreenDepth < 0) gScreenDepth = gPort.depth;
  const bool wireRequest = RMTakeWireframeRequest();
  if (wireRequest) gWireframe = !gWireframe;
  if (gPort.depth != gScreenDepth || wireRequest) {
    gScreenDepth = gPort.depth;
    (void)RMCacheRelease();
  }
  if (r.alpha != 255 || (r.flags & (kRMBlackBorder | kRMBlendBorder))) r.flags |= kRMTranslucent;
  if (r.flags & kRMQueryTranslucent) return (r.flags & kRMTranslucent) ? 1 : 0;
  if (!RMLoadModel(int32(r.model))) {
    if (RMModel *entry = RMModelEntry(int32(r.model))) entry->flags |= kRMModelLoaded;
    return 1;
  }
  const RMModel &model = *RMModelEntry(int32(r.model));
  DecideFlags(r, model);
  const int32 ditherLevels = DitherLevels(gPort.depth);
  const bool turned = r.flags & kRMTurned;
  const double factor = RMScaleFactor();
  const int16 trayX = Scaled(turned ? model.trayY : model.trayX, factor);
  const int16 trayY = Scaled(turned ? model.trayX : model.trayY, factor);
  const int16 tileX = Scaled(turned ? model.tileY : model.tileX, factor);
  const int16 tileY = Scaled(turned ? model.tileX : model.tileY, factor);
  const int16 gapX = Scaled(turned ? model.gapY : model.gapX, factor);
  const int16 gapY = Scaled(turned ? model.gapX : model.gapY, factor);
  if (DEmptyRect(&tile) || DEmptyRect(&r.bounds)) return 0;
  const int32 bw = RectWidth(&r.bounds), bh = RectHeight(&r.bounds);
  const RMAxisLayout x =
      RMLayoutAxis('x', r.flags, bw, tile.left - r.bounds.left, tile.right - r.bounds.left, trayX, tileX, gapX);
  const RMAxisLayout y =
      RMLayoutAxis('y', r.flags, bh, tile.top - r.bounds.top, tile.bottom - r.bounds.top, trayY, tileY, gapY);
  if (x.Rendered() <= 0 || y.Rendered() <= 0) return 0;
  const BufferPlace place = PlaceInBuffer(r, x, y);
  const RMGLTable *gl = RMSetupContext(place.width, place.height);
  if (!gl) {
    DInternalWarn("Unable to Create OpenGL context for 3d controls.");
    return 0;
  }
  gBusy = true;
  const RMCacheKey key = KeyOf(r, place, tile);
  uInt8 *pixels = RMRenderPixels();
  const uInt8 *cached = (r.flags & kRMNoCache) ? nullptr : RMCacheFind(key, r.hitPoint != nullptr);
  r.width = int16(bw), r.height = int16(bh);
  const size_t bufferBytes = size_t(place.width) * size_t(place.height) * 4;
  if (cached) {
    // Pixels nothing changes in place are read from the cache itself: a
    // plain part at the buffer's origin, not embossed, not dithered (or a
    // hit test, which only reads them).
    const bool spread = x.mode != RMAxisMode::kPlain || y.mode != RMAxisMode::kPlain;
    const bool readOnly = r.hitPoint || (r.mode != kRMEmbossMode && !ditherLevels);
    if (!spread && place.viewX == 0 && place.viewY == 0 && readOnly)
      pixels = const_cast<uInt8 *>(cached);
    else
      std::memcpy(pixels, cached, bufferBytes);
  } else {
    SetProjection(gl, model, r, x, y, place);
    DrawModel(gl, model, r, bw, bh);
    if (!gWireframe && (r.flags & kRMBlackBorder)) RMBlackBorder(pixels, place.width, place.height, r.alpha);
    if (!gWireframe && (r.flags & kRMBlendBorder)) RMBlendBorder(pixels, place.width, place.height, r.alpha);
    if (!(r.flags & kRMNoCache)) RMCacheStore(key, pixels);
  }
  const RMPartBuffer buffer{pixels, place.width, place.height, place.margin};
  if (!RMStretchPart(buffer, x, y) || !RMTilePart(buffer, x, y)) {
    gBusy = false;
    return 0;
  }
  int32 result = 1;
  if (r.hitPoint) {
    // The point must lie in the rendered area; it hits where the pixel
    // has alpha.
    const int32 px = r.hitPoint->h - r.bounds.left - x.start, py = r.hitPoint->v - r.bounds.top - y.start;
    result = 0;
    if (px >= 0 && py >= 0 && px < x.Rendered() && py < y.Rendered()) {
      const int32 column = place.margin + px, fromTop = place.margin + py;
      if (pixels[4 * (size_t(place.height - 1 - fromTop) * size_t(place.width) + size_t(column)) + 3])
        result = r.mode == kRMShadowMode ? 2 : 1;
    }
  } else {
    const int32 tw = RectWidth(&tile), th = RectHeight(&tile);
    GatherTile(pixels, place, place.margin + tile.left - r.bounds.left - x.start,
               place.margin + tile.top - r.bounds.top - y.start, tw, th);
    result = Compose(r, tile, pixels, trayX, trayY, ditherLevels);
  }
  gBusy = false;
  return result;
}
}  // namespace

void RMShadowMatrix(uInt8 shadowOffset, float out[16]) {
  const double length =
      std::sqrt(double(kRMLightPosition[0]) * kRMLightPosition[0] + double(kRMLightPosition[1]) * kRMLightPosition[1] +
                double(kRMLightPosition[2]) * kRMLightPosition[2]);
  const float nx = float(kRMLightPosition[0] / length), ny = float(kRMLightPosition[1] / length),
              nz = float(kRMLightPosition[2] / length);
  const float d = float(shadowOffset) / 255;
  // Columns: the images of x, y, z and the translation.
  const float m[16] = {nz, 0, 0, 0, 0, nz, 0, 0, -nx, -ny, 0, 0, -d * nx, -d * ny, -d * nz, nz};
  std::memcpy(out, m, sizeof m);
}

int32 RMRenderPart(RMPartRequest *request) {
  if (!request) return 0;
  RMPartRequest &r = *request;
  if (DEmptyRect(&r.drawRect) || DEmptyRect(&r.bounds)) return RenderPartTile(r, r.drawRect);
  Rect draw;
  if (!DSectRect(&r.drawRect, &r.bounds, &draw)) return 0;
  const int32 columns = RMTileCount(RectWidth(&draw)), rows = RMTileCount(RectHeight(&draw));
  const uInt32 flags = r.flags;
  int32 result = 0;
  for (int32 row = 0; row < rows; ++row)
    for (int32 column = 0; column < columns; ++column) {
      const Rect tile = RMTileOf(draw, columns, rows, column, row, false);
      if (r.hitPoint && !(r.hitPoint->h >= tile.left && r.hitPoint->h < tile.right && r.hitPoint->v >= tile.top &&
                          r.hitPoint->v < tile.bottom))
        continue;
      r.flags = flags;
      result |= RenderPartTile(r, tile);
      if (r.hitPoint || (flags & kRMQueryTranslucent)) return result;
    }
  return result;
}

int32 RMCacheFlush(void) { return gBusy ? 0 : RMCacheRelease(); }
