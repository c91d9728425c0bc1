// The 3-D part renderer with GL bound to recording stubs and a model put
// into the table by hand: the GL state set for each draw, the shadow
// matrix, the projections of tiles that show portions of one image, the
// cache's refusal of colour animations, hit tests and the translucency
// query; and, against pixels worked out by hand, the mask, alpha and
// software transfers and the post-processing steps.
#include "draw/render/part_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "draw/render/part_models.h"
#include "draw/render/part_postprocess.h"
#include "draw/render/render.h"
#include "editor/debug_commands.h"
#include "tests/draw/gl_recorder.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/memory.h"

namespace part_renderer_test {
using screen_shapes_fixture::kBlue;
using screen_shapes_fixture::kRed;
using screen_shapes_fixture::ScreenShapesTest;
using Lines = std::vector<std::string>;

constexpr int32 kKnob = 0;  // does not fill its rectangle

class PartRendererTest : public ScreenShapesTest {
 protected:
  void SetUp() override {
    ScreenShapesTest::SetUp();
    gl_recorder::Install();
    OpenPort();
    RMSetBlending(false, false);
    // A flat square patch, aspect 1, as the knob.
    RMModel *m = RMModelEntry(kKnob);
    *m = RMModel{};
    m->flags = kRMModelLoaded;
    m->kind = kRMPatchModel;
    m->scale = 0.9f;
    m->patchCount = 1;
    m->patches = reinterpret_cast<RMPatch *>(AZNewPtr(sizeof(RMPatch)));
    ASSERT_NE(m->patches, nullptr);
    std::memset(m->patches, 0, sizeof(RMPatch));
    for (int i = 0; i < 16; ++i) m->patches->x[i] = float(i % 4) / 1.5f - 1, m->patches->y[i] = float(i / 4) / 1.5f - 1;
  }
  void TearDown() override {
    RMShutdown();
    gl_recorder::Remove();
    ScreenShapesTest::TearDown();
  }
  RMPartRequest Request(Rect device) const {
    RMPartRequest r{};
    r.bounds = r.drawRect = Engine(device);
    r.diffuse = 0x336699, r.specular = 0xFFFFFF, r.ambient = 0;
    r.alpha = 255;
    r.model = kKnob;
    return r;
  }
  static int32 Render(RMPartRequest r) { return RMRenderPart(&r); }
  static size_t Draws() { return gl_recorder::Calls("glClear ").size(); }
  // GL's drawing, at glFinish: the left half of the buffer blue at the
  // alpha, the right half nothing.
  static void PaintLeftHalf(uInt8 alpha) {
    gl_recorder::State().onFinish = [alpha] {
      const gl_recorder::Current &c = gl_recorder::State();
      std::memset(c.buffer, 0, size_t(c.width) * size_t(c.height) * 4);
      for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width / 2; ++x) {
          uInt8 *p = c.buffer + 4 * (y * c.width + x);
          p[2] = 255, p[3] = alpha;
        }
    };
  }
};

TEST_F(PartRendererTest, EachDrawSetsMaterialsLightAndMatrices) {
  RMPartRequest r = Request(Rect{0, 0, 20, 20});
  EXPECT_EQ(Render(r), 1);
  EXPECT_EQ(gl_recorder::Calls("glMaterial"),
            (Lines{"glMaterialfv 1028 4609 0.2 0.4 0.6 1", "glMaterialfv 1028 4610 1 1 1 1",
                   "glMaterialfv 1028 4608 0 0 0 1", "glMaterialf 1028 5633 128"}));
  EXPECT_EQ(gl_recorder::Calls("glPolygonMode"), Lines{"glPolygonMode 1032 6914"});
  // Aspect 1: the window -1 .. 1 both ways; the viewport the part.
  EXPECT_EQ(gl_recorder::Calls("glOrtho"), Lines{"glOrtho -1 1 -1 1 -100 1000"});
  EXPECT_EQ(gl_recorder::Calls("glViewport"), Lines{"glViewport 0 0 20 20"});
  // A library other than the one that keeps it: the light's position set
  // at creation and again before the draw.
  EXPECT_EQ(gl_recorder::Calls("glLightfv 16384 4611").size(), 2u);
  EXPECT_TRUE(gl_recorder::Calls("glMultMatrixf").empty());
  // The tessellation: level floor(0.9 x sqrt(20) + 0.5) = 4, four strips.
  EXPECT_EQ(gl_recorder::Calls("glBegin 5").size(), 4u);

  // A shadow multiplies by the shadow matrix, then by the request's.
  gl_recorder::Log().clear();
  const float turn[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  r.mode = kRMShadowMode, r.shadowOffset = 255, r.matrix = turn, r.flags = kRMNoCache;
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(Render(r), 1); });
  EXPECT_NE(log.find("This model doesn't know how to see it's shadow."), std::string::npos) << log;
  ASSERT_EQ(gl_recorder::Calls("glMultMatrixf").size(), 2u);
  EXPECT_EQ(gl_recorder::Calls("glMultMatrixf")[1], "glMultMatrixf 0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1");
}

// The light at (-100, 100, 200): n = (-1, 1, 2) / sqrt(6). With d = 1 the
// point (0, 0, 1) goes to (nz x - nx z - d nx, nz y - ny z - d ny, -d nz,
// nz) = (2 / sqrt(6), -2 / sqrt(6), -2 / sqrt(6), 2 / sqrt(6)): (1, -1, -1)
// once divided. A point on the plane, (1, 1, 0), moves by d along the
// light: (nz - d nx, nz - d ny, -d nz) / nz = (1.5, 0.5, -1).
TEST(PartShadow, TheMatrixFlattensAlongTheLight) {
  float m[16];
  RMShadowMatrix(255, m);
  const auto apply = [&m](const float p[4], float out[4]) {
    for (int row = 0; row < 4; ++row)
      out[row] = m[row] * p[0] + m[4 + row] * p[1] + m[8 + row] * p[2] + m[12 + row] * p[3];
  };
  struct Case {
    float in[4], out[3];
  };
  const Case cases[] = {
      {{0, 0, 1, 1}, {1, -1, -1}}, {{1, 1, 0, 1}, {1.5f, 0.5f, -1}}, {{0, 0, 0, 1}, {0.5f, -0.5f, -1}}};
  for (const Case &c : cases) {
    float out[4];
    apply(c.in, out);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i] / out[3], c.out[i], 1e-5) << i;
  }
  RMShadowMatrix(0, m);
  const float p[4] = {0.5f, 0.25f, 0, 1};
  float out[4];
  apply(p, out);
  EXPECT_NEAR(out[0] / out[3], 0.5f, 1e-6);
  EXPECT_NEAR(out[2] / out[3], 0.0f, 1e-6);
}

// 1000 x 300: three tiles, 333, 333 and 334 wide, each with its own third
// of the window -1 .. 1.
TEST_F(PartRendererTest, TilesShowPortionsOfOneImage) {
  RMPartRequest r = Request(Rect{0, 0, 300, 1000});
  r.flags = kRMNoCache;
  EXPECT_EQ(Render(r), 1);
  EXPECT_EQ(gl_recorder::Calls("glOrtho"),
            (Lines{"glOrtho -1 -0.334 -1 1 -100 1000", "glOrtho -0.334 0.332 -1 1 -100 1000",
                   "glOrtho 0.332 1 -1 1 -100 1000"}));
  EXPECT_EQ(gl_recorder::Calls("glViewport"),
            (Lines{"glViewport 0 0 333 300", "glViewport 0 0 333 300", "glViewport 0 0 334 300"}));
}

TEST_F(PartRendererTest, ColourAnimationsStayOutOfTheCache) {
  RMPartRequest r = Request(Rect{0, 0, 10, 10});
  EXPECT_EQ(Render(r), 1);
  EXPECT_EQ(Draws(), 1u);
  EXPECT_EQ(Render(r), 1);
  EXPECT_EQ(Draws(), 1u) << "served from the cache";
  for (uInt32 colour : {0x111111u, 0x222222u, 0x333333u, 0x444444u}) {
    r.diffuse = colour;
    (void)Render(r);
  }
  EXPECT_EQ(Draws(), 5u) << "each new colour rendered";
  // One new colour asked for again and again: the fourth request is cached.
  r.diffuse = 0x00FF00;
  for (int i = 0; i < 6; ++i) (void)Render(r);
  EXPECT_EQ(Draws(), 9u);
  // The engine's memory purge frees the cached pixels: 10 x 10 x 4 bytes
  // twice.
  EXPECT_EQ(ZRPurgeMemory(), 800);
  EXPECT_EQ(RMPurgeCache(), 0);
  (void)Render(r);
  EXPECT_EQ(Draws(), 10u);
  // Not cached with 0x20000.
  r.flags = kRMNoCache;
  (void)Render(r);
  (void)Render(r);
  EXPECT_EQ(Draws(), 12u);
}

TEST_F(PartRendererTest, TheWireframeRequestFlushesAndSwitchesMode) {
  RMPartRequest r = Request(Rect{0, 0, 10, 10});
  (void)Render(r);
  ToggleWireframeCommand();
  gl_recorder::Log().clear();
  (void)Render(r);
  EXPECT_EQ(Draws(), 1u) << "the cache was flushed";
  EXPECT_EQ(gl_recorder::Calls("glPolygonMode"), Lines{"glPolygonMode 1032 6913"});
  RMToggleWireframe();
  (void)Render(r);
  EXPECT_EQ(gl_recorder::Calls("glPolygonMode").back(), "glPolygonMode 1032 6914");
}

TEST_F(PartRendererTest, HitTestsAndQueries) {
  PaintLeftHalf(255);
  RMPartRequest r = Request(Rect{0, 0, 10, 10});
  struct Case {
    const char *what;
    int16 h, v;
    int16 mode;
    int32 result;
  };
  const Case cases[] = {
      {"on the drawn half", 2, 5, kRMNormalMode, 1},
      {"in the bounds where nothing was drawn", 7, 5, kRMNormalMode, 0},
      {"outside the bounds", 12, 5, kRMNormalMode, 0},
      {"on a shadow", 2, 5, kRMShadowMode, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const Rect at = Engine(Rect{c.v, c.h, c.v, c.h});
    const Point point{at.top, at.left};
    RMPartRequest hit = r;
    hit.hitPoint = &point, hit.mode = c.mode;
    (void)CaptureDebugOutput([&] { EXPECT_EQ(Render(hit), c.result); });
  }
  gl_recorder::Log().clear();
  RMPartRequest query = r;
  query.flags = kRMQueryTranslucent;
  EXPECT_EQ(Render(query), 0);
  query.alpha = 128;
  EXPECT_EQ(Render(query), 1);
  query.alpha = 255, query.flags = kRMQueryTranslucent | kRMBlackBorder;
  EXPECT_EQ(Render(query), 1);
  EXPECT_EQ(Draws(), 0u) << "a query draws nothing";
}

TEST_F(PartRendererTest, ModelsOutsideTheTableDrawNothing) {
  RMPartRequest r = Request(Rect{0, 0, 10, 10});
  r.model = 45;
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(Render(r), 1); });
  EXPECT_NE(log.find("Model does not exist"), std::string::npos) << log;
  EXPECT_EQ(Draws(), 0u);
}

TEST_F(PartRendererTest, AFailedContextDrawsNothing) {
  gl_recorder::State().failCreate = true;
  RMPartRequest r = Request(Rect{0, 0, 10, 10});
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(Render(r), 0); });
  EXPECT_NE(log.find("Unable to Create OpenGL context for 3d controls."), std::string::npos) << log;
}

// The transfers: blue at the part's left half over a red port. Opaque
// parts go through the mask blit, or are copied where alpha is set in
// software; translucent ones (alpha 128) blend to ((127 x 255) / 255,
// 0, (128 x 255) / 255) = 0x7F0080, in software or by the system's blend
// (128 premultiplied, 255 x 127 / 255 of the red).
TEST_F(PartRendererTest, MaskAlphaAndSoftwareTransfers) {
  struct Case {
    const char *what;
    bool alphaBlend, maskBlit;
    uInt8 alpha;
    char left;
  };
  const Case cases[] = {
      {"opaque through the mask blit", false, true, 255, 'B'},
      {"opaque composed in software", false, false, 255, 'B'},
      {"opaque through the system's blend", true, false, 255, 'B'},
      {"translucent composed in software", false, false, 128, 'p'},
      {"translucent through the system's blend", true, true, 128, 'p'},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    RMSetBlending(c.alphaBlend, c.maskBlit);
    FillDevice(0, 0, 6, 4, kRed);
    PaintLeftHalf(c.alpha);
    RMPartRequest r = Request(Rect{1, 1, 3, 5});
    r.alpha = c.alpha, r.flags = kRMNoCache;
    EXPECT_EQ(Render(r), 1);
    std::string picture = "\nRRRRRR\nR" + std::string(2, c.left) + "RRR\nR" + std::string(2, c.left) + "RRR\nRRRRRR\n";
    EXPECT_TRUE(Matches(c.what, 6, 4, {{'R', kRed}, {'B', kBlue}, {'p', 0x7F0080}}, picture.c_str()));
  }
}

// Stretched and tiled parts: GL renders the model's image once, at the
// start of the rendered area; the renderer spreads it over the part. "GL"
// paints the viewport's columns red, green, blue, magenta, cyan.
class PartLayoutRenderTest : public PartRendererTest {
 protected:
  void SetUp() override {
    PartRendererTest::SetUp();
    gl_recorder::State().onFinish = [] {
      const gl_recorder::Current &c = gl_recorder::State();
      std::memset(c.buffer, 0, size_t(c.width) * size_t(c.height) * 4);
      int x = 0, y = 0, w = 0, h = 0;
      ASSERT_EQ(std::sscanf(gl_recorder::Calls("glViewport").back().c_str(), "glViewport %d %d %d %d", &x, &y, &w, &h),
                4);
      static const uInt8 kColumns[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}, {0, 255, 255}};
      for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
          uInt8 *p = c.buffer + 4 * (row * c.width + col);
          std::memcpy(p, kColumns[(col - x) % 5], 3);
          p[3] = 255;
        }
    };
  }
  static RMModel &Knob() { return *RMModelEntry(kKnob); }
};
const text_picture::Legend kColumnLegend{{'W', 0xFFFFFF}, {'R', 0xFF0000}, {'G', 0x00FF00},
                                         {'B', 0x0000FF}, {'M', 0xFF00FF}, {'C', 0x00FFFF}};

TEST_F(PartLayoutRenderTest, AStretchedPartRepeatsItsCentreColumn) {
  Knob().flags |= kRMModelFillsRect;
  Knob().trayX = 5, Knob().trayY = kRMNotUsed;
  FillDevice(0, 0, 42, 4, 0xFFFFFF);
  RMPartRequest r = Request(Rect{1, 1, 3, 13});
  r.flags = kRMStretch | kRMNoCache;
  EXPECT_EQ(Render(r), 1);
  // The tray image, 5 x 2, at the buffer's bottom-left; the model's whole
  // window.
  EXPECT_EQ(gl_recorder::Calls("glViewport"), Lines{"glViewport 0 0 5 2"});
  EXPECT_EQ(gl_recorder::Calls("glOrtho"), Lines{"glOrtho -1 1 -1 1 -100 1000"});
  EXPECT_TRUE(Matches("stretched", 14, 4, kColumnLegend,
                      "\nWWWWWWWWWWWWWW"
                      "\nWRGBBBBBBBBMCW"
                      "\nWRGBBBBBBBBMCW"
                      "\nWWWWWWWWWWWWWW\n"));

  // Two columns in the middle of a part 40 wide: the area is widened by
  // tray + 1 on each side (14 wide) and shows the centre column; only the
  // two columns are drawn.
  gl_recorder::Log().clear();
  r = Request(Rect{1, 1, 3, 41});
  r.drawRect = Engine(Rect{1, 20, 3, 22});
  r.flags = kRMStretch | kRMNoCache;
  EXPECT_EQ(Render(r), 1);
  EXPECT_EQ(gl_recorder::Calls("OSMesaMakeCurrent").back(), "OSMesaMakeCurrent 5121 14 2");
  EXPECT_TRUE(Matches("stretched in part", 42, 4, kColumnLegend,
                      "\nWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\nWRGBBBBBBBBMCWWWWWWWBBWWWWWWWWWWWWWWWWWWWW\nWRGBBB"
                      "BBBBBMCWWWWWWWBBWWWWWWWWWWWWWWWWWWWW\nWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW\n"));
}

// The tray is scaled by the picture scale factor: a tray of 5 at scale 2
// is rendered 10 wide; at a scale that takes it past what 16 bits hold it
// stays the largest size (never wraps), wider than the part, which is then
// rendered whole.
TEST_F(PartLayoutRenderTest, TraysFollowThePictureScale) {
  Knob().flags |= kRMModelFillsRect;
  Knob().trayX = 5, Knob().trayY = kRMNotUsed;
  struct Case {
    double factor;
    const char *viewport;
  };
  const Case cases[] = {{1.0, "glViewport 0 0 5 2"}, {2.0, "glViewport 0 0 10 2"}, {10000.0, "glViewport 0 0 12 2"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.factor);
    gl_recorder::Log().clear();
    (void)CaptureDebugOutput([&] { (void)RMSetScaleFactor(c.factor); });
    RMPartRequest r = Request(Rect{1, 1, 3, 13});
    r.flags = kRMStretch | kRMNoCache;
    EXPECT_EQ(Render(r), 1);
    EXPECT_EQ(gl_recorder::Calls("glViewport"), Lines{c.viewport});
  }
  (void)RMSetScaleFactor(1.0);
}

// Tiles of 3 with a gap of 1 along a part 10 wide: the gaps need a mask,
// so only the tiles' pixels reach the port.
TEST_F(PartLayoutRenderTest, ATiledPartRepeatsItsTileWithGaps) {
  Knob().flags |= kRMModelFillsRect;
  Knob().trayX = Knob().trayY = kRMNotUsed;
  Knob().tileX = 3, Knob().tileY = kRMNotUsed, Knob().gapX = 1, Knob().gapY = kRMNotUsed;
  FillDevice(0, 0, 12, 3, 0xFFFFFF);
  RMPartRequest r = Request(Rect{1, 1, 2, 11});
  r.flags = kRMTile | kRMNoCache;
  EXPECT_EQ(Render(r), 1);
  EXPECT_EQ(gl_recorder::Calls("glViewport"), Lines{"glViewport 0 0 3 1"});
  EXPECT_TRUE(Matches("tiled", 12, 3, kColumnLegend,
                      "\nWWWWWWWWWWWW"
                      "\nWRGBWRGBWRGW"
                      "\nWWWWWWWWWWWW\n"));
}

// Border effects render the area with a 2-pixel margin all round; the
// blend border draws the model 1 pixel inside the part: the window grows
// by a quarter of its width each way on a part 6 wide (1 / (6 - 2)), by
// half its height on a part 4 high.
TEST_F(PartLayoutRenderTest, BordersAddAMargin) {
  struct Case {
    const char *what;
    uInt32 flags;
    const char *ortho;
  };
  const Case cases[] = {
      {"black border", kRMBlackBorder, "glOrtho -1 1 -1 1 -100 1000"},
      {"blend border", kRMBlendBorder, "glOrtho -1.5 1.5 -2 2 -100 1000"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    gl_recorder::Log().clear();
    RMPartRequest r = Request(Rect{1, 1, 5, 7});
    r.flags = c.flags | kRMNoCache;
    EXPECT_EQ(Render(r), 1);
    EXPECT_EQ(gl_recorder::Calls("OSMesaMakeCurrent").back(), "OSMesaMakeCurrent 5121 10 8");
    EXPECT_EQ(gl_recorder::Calls("glScissor"), Lines{"glScissor 0 0 10 8"});
    EXPECT_EQ(gl_recorder::Calls("glViewport"), Lines{"glViewport 2 2 6 4"});
    EXPECT_EQ(gl_recorder::Calls("glOrtho"), Lines{c.ortho});
  }
}

// ---- Post-processing ---------------------------------------------------------

TEST(PartPostProcess, EmbossDitherAndBlackBorder) {
  // Emboss: the third byte 127 takes the destination's colour; others
  // with alpha add (rendered - 127), clamped; alpha 0 stays.
  uInt8 rendered[16] = {10, 20, 127, 255, 200, 27, 100, 255, 250, 0, 0, 0, 127, 127, 130, 9};
  const uInt8 dest[16] = {1, 2, 3, 0, 100, 100, 100, 0, 5, 5, 5, 0, 200, 10, 100, 0};
  RMEmbossOntoDest(rendered, dest, 4);
  const uInt8 embossed[16] = {1, 2, 3, 255, 173, 0, 73, 255, 250, 0, 0, 0, 200, 10, 103, 9};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(rendered[i], embossed[i]) << i;

  // Dither to 6 levels (steps of 51): 30 becomes 51, leaving -21; 7/16 of
  // it (-9, truncated) takes the next 30 to 21, which becomes 0.
  uInt8 row[8] = {30, 30, 30, 255, 30, 30, 30, 255};
  RMDither(row, 2, 1, 6);
  const uInt8 dithered[8] = {51, 51, 51, 255, 0, 0, 0, 255};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(row[i], dithered[i]) << i;

  // Black border on a 3 x 3 block: a corner sees 4 drawn pixels (3 to 5),
  // an edge 6 and the centre 9: only the corners turn grey.
  uInt8 block[36];
  for (int i = 0; i < 9; ++i) block[4 * i] = 200, block[4 * i + 1] = 100, block[4 * i + 2] = 50, block[4 * i + 3] = 255;
  RMBlackBorder(block, 3, 3, 200);
  for (int i = 0; i < 9; ++i) {
    const bool corner = i == 0 || i == 2 || i == 6 || i == 8;
    EXPECT_EQ(block[4 * i], corner ? 68 : 200) << i;
    EXPECT_EQ(block[4 * i + 3], corner ? 200 : 255) << i;
  }
}
}  // namespace part_renderer_test
