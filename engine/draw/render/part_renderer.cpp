// The 3-D part renderer.
//
// A request's drawRect is cut into tiles of at most 467 pixels a side;
// each tile is rendered on its own. Along each axis the part is laid out
// in one of three ways:
//   plain:   the model fills the bounds; a tile renders only its own span,
//            the GL window cut to the same fraction of the model, so every
//            tile shows its portion of one image;
//   stretch: the model is rendered at 2 x tray + 1 pixels (or the bounds,
//            when smaller) and stretched to the bounds by repeating its
//            centre column (row);
//   tile:    the model is rendered into one tile and repeated every tile +
//            gap pixels from the bounds' edge, gaps left transparent.
// The rendered pixels (cached by everything that decides them) are then
// mapped onto the tile, post-processed and composed over the port.
#include "draw/render/part_renderer.h"

#include <cmath>
#include <cstring>
#include <vector>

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
enum class AxisMode { kPlain, kStretch, kTile };

struct Axis {
  AxisMode mode = AxisMode::kPlain;
  int32 virtualSize = 0;             // the model's image along the axis
  int32 spanStart = 0, spanEnd = 0;  // rendered, in virtual pixels
  int32 boundsSize = 0;
  int32 tray = 0, tile = 0, gap = 0;
  // The virtual pixel a bounds-relative pixel shows; -1 for a gap.
  int32 Map(int32 rel) const {
    switch (mode) {
      case AxisMode::kPlain: return rel;
      case AxisMode::kStretch: {
        const int32 half = virtualSize / 2;
        if (rel < half) return rel;
        const int32 fromEnd = boundsSize - rel;  // 1 .. at the right
        if (fromEnd <= virtualSize - half) return virtualSize - fromEnd;
        return half;
      }
      case AxisMode::kTile: {
        const int32 m = rel % (tile + gap);
        return m < tile ? m : -1;
      }
    }
    return rel;
  }
};

bool gBusy = false;
bool gWireframe = false;
int32 gScreenDepth = -1;

int16 Scaled(int16 size, double factor) {
  if (size == kRMNotUsed || factor == 1.0) return size;
  return int16(std::lround(size * factor));
}

Axis LayoutAxis(uInt32 flags, int32 boundsSize, int32 drawStart, int32 drawEnd, int16 tray, int16 tile, int16 gap) {
  Axis a;
  a.boundsSize = boundsSize;
  if ((flags & kRMTile) && tile != kRMNotUsed && tile > 0) {
    a.mode = AxisMode::kTile;
    a.tile = tile, a.gap = gap == kRMNotUsed ? 0 : gap;
    a.virtualSize = tile < boundsSize ? tile : boundsSize;
    a.spanStart = 0, a.spanEnd = a.virtualSize;
  } else if ((flags & kRMStretch) && tray != kRMNotUsed) {
    a.mode = AxisMode::kStretch;
    a.tray = tray < 1 ? 1 : tray;
    a.virtualSize = 2 * a.tray + 1 < boundsSize ? 2 * a.tray + 1 : boundsSize;
    a.spanStart = 0, a.spanEnd = a.virtualSize;
  } else {
    a.virtualSize = boundsSize;
    a.spanStart = drawStart, a.spanEnd = drawEnd;
  }
  return a;
}

// glOrtho for the rendered spans: the model's window fills the virtual
// image less the margin, cut to the spans.
void SetProjection(const RMGLTable *gl, const RMModel &model, const RMPartRequest &r, const Axis &x, const Axis &y,
                   int32 margin) {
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
  const double xs = x.virtualSize - 2 * margin, ys = y.virtualSize - 2 * margin;
  const double l = left + (x.spanStart - margin) / xs * (right - left);
  const double rt = left + (x.spanEnd - margin) / xs * (right - left);
  const double t = top - (y.spanStart - margin) / ys * (top - bottom);
  const double b = top - (y.spanEnd - margin) / ys * (top - bottom);
  gl->glMatrixMode(GL_PROJECTION);
  gl->glLoadIdentity();
  gl->glOrtho(l, rt, b, t, -100, 1000);
  gl->glMatrixMode(GL_MODELVIEW);
  const int32 w = x.spanEnd - x.spanStart, h = y.spanEnd - y.spanStart;
  gl->glScissor(0, 0, w, h);
  gl->glViewport(0, 0, w, h);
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

RMCacheKey KeyOf(const RMPartRequest &r, const Axis &x, const Axis &y, const Rect &draw) {
  RMCacheKey k{};
  k.width = x.spanEnd - x.spanStart, k.height = y.spanEnd - y.spanStart;
  k.boundsWidth = x.boundsSize, k.boundsHeight = y.boundsSize;
  k.drawTop = draw.top - r.bounds.top, k.drawLeft = draw.left - r.bounds.left;
  k.drawBottom = draw.bottom - r.bounds.top, k.drawRight = draw.right - r.bounds.left;
  if (x.mode != AxisMode::kPlain) k.drawLeft = k.drawRight = 0;
  if (y.mode != AxisMode::kPlain) k.drawTop = k.drawBottom = 0;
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

// The tile's pixels (rows bottom-up) from the rendered ones.
void MapOntoTile(const uInt8 *rendered, const Axis &x, const Axis &y, const RMPartRequest &r, const Rect &tile,
                 uInt8 *out) {
  const int32 tw = RectWidth(&tile), th = RectHeight(&tile);
  const int32 rw = x.spanEnd - x.spanStart, rh = y.spanEnd - y.spanStart;
  for (int32 row = 0; row < th; ++row) {
    const int32 vy = y.Map(tile.top + row - r.bounds.top);  // from the top
    uInt8 *to = out + 4 * size_t(th - 1 - row) * size_t(tw);
    for (int32 col = 0; col < tw; ++col, to += 4) {
      const int32 vx = x.Map(tile.left + col - r.bounds.left);
      const int32 bx = vx - x.spanStart, by = vy - y.spanStart;
      if (vx < 0 || vy < 0 || bx < 0 || by < 0 || bx >= rw || by >= rh) {
        std::memset(to, 0, 4);
        continue;
      }
      std::memcpy(to, rendered + 4 * (size_t(rh - 1 - by) * size_t(rw) + size_t(bx)), 4);
    }
  }
}

int32 Compose(RMPartRequest &r, const RMModel &model, const Rect &tile, uInt8 *pixels, int32 trayX, int32 trayY,
              int32 ditherLevels) {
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
  (void)model;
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
  const Axis x = LayoutAxis(r.flags, bw, tile.left - r.bounds.left, tile.right - r.bounds.left, trayX, tileX, gapX);
  const Axis y = LayoutAxis(r.flags, bh, tile.top - r.bounds.top, tile.bottom - r.bounds.top, trayY, tileY, gapY);
  const int32 rw = x.spanEnd - x.spanStart, rh = y.spanEnd - y.spanStart;
  if (rw <= 0 || rh <= 0) return 0;
  const RMGLTable *gl = RMSetupContext(rw, rh);
  if (!gl) {
    DInternalWarn("Unable to Create OpenGL context for 3d controls.");
    return 0;
  }
  gBusy = true;
  const RMCacheKey key = KeyOf(r, x, y, tile);
  uInt8 *rendered = RMRenderPixels();
  const uInt8 *cached = (r.flags & kRMNoCache) ? nullptr : RMCacheFind(key, r.hitPoint != nullptr);
  r.width = int16(bw), r.height = int16(bh);
  if (cached) {
    std::memcpy(rendered, cached, size_t(rw) * size_t(rh) * 4);
  } else {
    const int32 margin = (r.flags & kRMBlendBorder) ? 3 : (r.flags & kRMBlackBorder) ? 2 : 0;
    if (x.virtualSize <= 2 * margin || y.virtualSize <= 2 * margin) {
      gBusy = false;
      return 0;
    }
    SetProjection(gl, model, r, x, y, margin);
    DrawModel(gl, model, r, bw, bh);
    if (!gWireframe && (r.flags & kRMBlackBorder)) RMBlackBorder(rendered, rw, rh, r.alpha);
    if (!gWireframe && (r.flags & kRMBlendBorder)) RMBlendBorder(rendered, rw, rh, r.alpha);
    if (!(r.flags & kRMNoCache)) RMCacheStore(key, rendered);
  }
  // The rendered pixels as the tile shows them.
  const int32 tw = RectWidth(&tile), th = RectHeight(&tile);
  std::vector<uInt8> pixels(size_t(tw) * size_t(th) * 4);
  MapOntoTile(rendered, x, y, r, tile, pixels.data());
  int32 result = 1;
  if (r.hitPoint) {
    const int32 px = r.hitPoint->h - tile.left, py = r.hitPoint->v - tile.top;
    result = 0;
    if (px >= 0 && py >= 0 && px < tw && py < th && pixels[4 * (size_t(th - 1 - py) * size_t(tw) + size_t(px)) + 3])
      result = r.mode == kRMShadowMode ? 2 : 1;
  } else {
    result = Compose(r, model, tile, pixels.data(), trayX, trayY, ditherLevels);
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
