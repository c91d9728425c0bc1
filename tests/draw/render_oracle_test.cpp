// 3-D parts and scenes drawn on the real off-screen OpenGL library (pinned
// to its plain C driver), each compared pixel for pixel with an oracle:
// the test makes a context of its own, sets it up as a part's context is
// set up, issues the projection, state and model for the part straight to
// the library, and lays the result out and over the port by the rules of
// stretching, borders, emboss and the transfers. The model's geometry is
// the one thing both share (RMDrawModel, checked call by call against
// recording stubs elsewhere). Parts are kept few and small: a context
// costs a fraction of a second under the emulator.
#include <GL/osmesa.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "draw/render/gl_table.h"
#include "draw/render/part_models.h"
#include "draw/render/part_postprocess.h"
#include "draw/render/part_renderer.h"
#include "draw/render/render.h"
#include "tests/draw/screen_shapes_fixture.h"

namespace render_oracle_test {
using screen_shapes_fixture::ScreenShapesTest;
using Pixels = std::vector<uint32_t>;  // 0x00RRGGBB, rows from the top

constexpr uint32_t kBackground = 0x808080;
constexpr int kPushButton = 4, kKnob = 0, kSlider = 25, kOuterFrame = 8;

// An oracle context on a buffer of its own, RGBA rows bottom-up.
class Oracle {
 public:
  Oracle(int width, int height) : width_(width), height_(height), buffer_(size_t(width) * size_t(height) * 4, 0) {
    gl_ = RMGL();
    if (!gl_) return;
    context_ = gl_->OSMesaCreateContext(OSMESA_RGBA, nullptr);
    if (!context_ || !gl_->OSMesaMakeCurrent(context_, buffer_.data(), GL_UNSIGNED_BYTE, width, height)) return;
    gl_->OSMesaPixelStore(OSMESA_Y_UP, 1);
    ok_ = true;
  }
  ~Oracle() {
    if (context_) gl_->OSMesaDestroyContext(context_);
  }
  bool ok() const { return ok_; }
  const RMGLTable &gl() const { return *gl_; }
  uint8_t *At(int x, int rowFromTop) {
    return &buffer_[4 * (size_t(height_ - 1 - rowFromTop) * size_t(width_) + size_t(x))];
  }
  std::vector<uint8_t> &buffer() { return buffer_; }

  // A part's context: light 0 at (-100, 100, 200), white; cleared to
  // transparent black; scissor on, dithering off; vertex and normal
  // arrays; blending by source alpha; back faces culled, clockwise front.
  void SetUpForParts() {
    const RMGLTable &g = *gl_;
    static const float kPosition[4] = {-100, 100, 200, 1}, kWhite[4] = {1, 1, 1, 1};
    g.glClearDepth(1.0);
    g.glEnable(GL_LIGHT0);
    g.glLoadIdentity();
    g.glLightfv(GL_LIGHT0, GL_POSITION, kPosition);
    g.glLightfv(GL_LIGHT0, GL_DIFFUSE, kWhite);
    g.glLightfv(GL_LIGHT0, GL_SPECULAR, kWhite);
    g.glLightfv(GL_LIGHT0, GL_AMBIENT, kWhite);
    g.glClearColor(0, 0, 0, 0);
    g.glEnable(GL_SCISSOR_TEST);
    g.glDisable(GL_DITHER);
    g.glEnableClientState(GL_VERTEX_ARRAY);
    g.glEnableClientState(GL_NORMAL_ARRAY);
    g.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    g.glHint(GL_POLYGON_SMOOTH_HINT, GL_DONT_CARE);
    g.glCullFace(GL_BACK);
    g.glEnable(GL_CULL_FACE);
    g.glFrontFace(GL_CW);
  }

 private:
  int width_, height_;
  std::vector<uint8_t> buffer_;
  const RMGLTable *gl_ = nullptr;
  OSMesaContext context_ = nullptr;
  bool ok_ = false;
};

struct Window {
  double left, right, bottom, top;
};

// The model's window for its aspect a and shadow extents (1, 1 when not
// a shadow): wider than high, x spans -1 .. ex; else y spans -ey .. 1.
Window ModelWindow(double a, double ex = 1, double ey = 1) {
  if (a > 1) return {-1, ex, -ey / a, 1 / a};
  return {-a, a * ex, -ey, 1};
}

// The window cut to the portion [x0, x1) x [y0, y1) (rows from the top)
// of an image width x height pixels over which the model's window is
// spread, inset pixels inside it: each edge moves by the fraction of the
// image beyond the portion.
Window Cut(const Window &w, int x0, int x1, int width, int y0, int y1, int height, int inset = 0) {
  const auto f = [inset](int v, int size) {
    const int i = size > 2 * inset ? inset : 0;
    return double(v - i) / double(size - 2 * i);
  };
  return {w.left + f(x0, width) * (w.right - w.left), w.left + f(x1, width) * (w.right - w.left),
          w.top - f(y1, height) * (w.top - w.bottom), w.top - f(y0, height) * (w.top - w.bottom)};
}
Window Whole(const Window &w, int width, int height, int inset = 0) {
  return Cut(w, 0, width, width, 0, height, height, inset);
}

// The light's direction flattened onto z = 0 and moved by d along it.
void ShadowMatrix(uint8_t offset, float m[16]) {
  const double length = std::sqrt(100.0 * 100 + 100.0 * 100 + 200.0 * 200);
  const float nx = float(-100 / length), ny = float(100 / length), nz = float(200 / length), d = offset / 255.0f;
  const float columns[16] = {nz, 0, 0, 0, 0, nz, 0, 0, -nx, -ny, 0, 0, -d * nx, -d * ny, -d * nz, nz};
  std::memcpy(m, columns, sizeof columns);
}

struct Draw {
  int model;
  int16 mode = kRMNormalMode;
  uint8_t shadowOffset = 0;
  int boundsWidth, boundsHeight;  // the part, for the tessellation
  Window window;
  int viewX, viewY, viewWidth, viewHeight;
  const float *matrix = nullptr;  // the request's
};

// The part's draw, as a part is drawn: projection, materials, lighting,
// the shadow matrix, the light again (a library of today), the model.
void DrawPart(Oracle &o, const Draw &d, int bufferWidth, int bufferHeight) {
  const RMGLTable &g = o.gl();
  g.glMatrixMode(GL_PROJECTION);
  g.glLoadIdentity();
  g.glOrtho(d.window.left, d.window.right, d.window.bottom, d.window.top, -100, 1000);
  g.glMatrixMode(GL_MODELVIEW);
  g.glScissor(0, 0, bufferWidth, bufferHeight);
  g.glViewport(d.viewX, d.viewY, d.viewWidth, d.viewHeight);
  g.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const float diffuse[4] = {0xC0 / 255.0f, 0xC0 / 255.0f, 0xC0 / 255.0f, 1},
              specular[4] = {0x40 / 255.0f, 0x40 / 255.0f, 0x40 / 255.0f, 1},
              ambient[4] = {0x20 / 255.0f, 0x20 / 255.0f, 0x20 / 255.0f, 1};
  g.glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
  g.glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
  g.glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
  g.glMaterialf(GL_FRONT, GL_SHININESS, 128);
  g.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  g.glEnable(GL_LIGHTING);
  g.glEnable(GL_DEPTH_TEST);
  g.glShadeModel(GL_SMOOTH);
  g.glLoadIdentity();
  if (d.mode == kRMShadowMode) {
    float m[16];
    ShadowMatrix(d.shadowOffset, m);
    g.glMultMatrixf(m);
  }
  if (d.matrix) g.glMultMatrixf(d.matrix);
  static const float kPosition[4] = {-100, 100, 200, 1};
  g.glLightfv(GL_LIGHT0, GL_POSITION, kPosition);
  RMDrawModel(&g, *RMModelEntry(d.model), d.boundsWidth, d.boundsHeight);
  g.glFinish();
  g.glDisable(GL_LIGHTING);
  g.glDisable(GL_DEPTH_TEST);
}

uint32_t Rgb(const uint8_t *p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
uint8_t Blend(uint8_t dest, uint8_t source, uint8_t alpha) {
  return uint8_t((uint32_t(255 - alpha) * dest + uint32_t(alpha) * source) / 255);
}

class RenderOracleTest : public ScreenShapesTest {
 protected:
  void SetUp() override {
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    ScreenShapesTest::SetUp();
    MakePort(Rect{100, 100, 140, 620});
    RMSetBlending(false, true);
  }
  void TearDown() override {
    RMShutdown();
    ScreenShapesTest::TearDown();
  }
  static RMPartRequest Request(int model, int width, int height) {
    RMPartRequest r{};
    r.bounds = r.drawRect = Engine(Rect{0, 0, int16(height), int16(width)});
    r.diffuse = 0xC0C0C0, r.specular = 0x404040, r.ambient = 0x202020;
    r.alpha = 255;
    r.model = uInt32(model);
    r.flags = kRMNoCache;
    return r;
  }
  static double Aspect(int model) {
    EXPECT_EQ(RMLoadModel(model), 1) << "model " << model;
    return RMModelEntry(model)->aspect;
  }
  // Counts the port's pixels that differ from the expected ones.
  static int Differing(const Pixels &expected, int width, int height) {
    const Pixels drawn = draw_fixture::ReadPixels(0, 0, width, height);
    int n = 0;
    for (size_t i = 0; i < drawn.size(); ++i) n += drawn[i] != expected[i];
    return n;
  }
  // Expected pixels of a part written through the mask: the rendered
  // colour where alpha is set, else the port.
  static Pixels Masked(Oracle &o, int width, int height, int x0 = 0, int y0 = 0) {
    Pixels out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        const uint8_t *p = o.At(x0 + x, y0 + y);
        out.push_back(p[3] ? Rgb(p) : kBackground);
      }
    return out;
  }
};

// Plain parts through the mask: a push button, a knob and a push button's
// shadow (its extents widen the window; the model is flattened along the
// light).
TEST_F(RenderOracleTest, PlainPartsAndAShadowMatchTheLibrarysOwn) {
  struct Case {
    const char *what;
    int model, width, height;
    int16 mode;
  };
  const Case cases[] = {
      {"push button", kPushButton, 24, 20, kRMNormalMode},
      {"knob", kKnob, 21, 21, kRMNormalMode},
      {"push button's shadow", kPushButton, 24, 20, kRMShadowMode},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    FillDevice(0, 0, c.width, c.height, kBackground);
    RMPartRequest r = Request(c.model, c.width, c.height);
    r.mode = c.mode, r.shadowOffset = 40;
    ASSERT_EQ(RMRenderPart(&r), 1);
    const RMModel &m = *RMModelEntry(c.model);
    Oracle o(c.width, c.height);
    ASSERT_TRUE(o.ok());
    o.SetUpForParts();
    const Window w =
        Whole(c.mode == kRMShadowMode ? ModelWindow(m.aspect, m.shadowX, m.shadowY) : ModelWindow(m.aspect), c.width,
              c.height);
    DrawPart(o, Draw{c.model, c.mode, 40, c.width, c.height, w, 0, 0, c.width, c.height}, c.width, c.height);
    const Pixels expected = Masked(o, c.width, c.height);
    int shown = 0;
    for (uint32_t p : expected) shown += p != kBackground;
    EXPECT_GT(shown, c.width * c.height / 8) << "the part is drawn";
    EXPECT_EQ(Differing(expected, c.width, c.height), 0);
  }
}

// Emboss shades what is there: where the rendered third byte is 127 the
// port shows through, elsewhere each channel moves by (rendered - 127).
TEST_F(RenderOracleTest, AnEmbossedKnobShadesThePort) {
  constexpr int kSide = 21;
  FillDevice(0, 0, kSide, kSide, kBackground);
  RMPartRequest r = Request(kKnob, kSide, kSide);
  r.mode = kRMEmbossMode;
  ASSERT_EQ(RMRenderPart(&r), 1);
  Oracle o(kSide, kSide);
  ASSERT_TRUE(o.ok());
  o.SetUpForParts();
  DrawPart(
      o,
      Draw{kKnob, kRMEmbossMode, 0, kSide, kSide, Whole(ModelWindow(Aspect(kKnob)), kSide, kSide), 0, 0, kSide, kSide},
      kSide, kSide);
  Pixels expected;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint8_t *p = o.At(x, y);
      uint32_t out = kBackground;
      if (p[3] && p[2] != 127) {
        out = 0;
        for (int c = 0; c < 3; ++c) {
          const int v = 0x80 + p[c] - 127;
          out = out << 8 | uint32_t(v < 0 ? 0 : v > 255 ? 255 : v);
        }
      }
      expected.push_back(out);
    }
  EXPECT_EQ(Differing(expected, kSide, kSide), 0);
}

// A slider 60 wide stretched from its tray of 14: the first 7 columns,
// the centre column repeated, the last 6.
TEST_F(RenderOracleTest, AStretchedSliderRepeatsItsCentre) {
  constexpr int kWidth = 60, kTray = 14;
  FillDevice(0, 0, kWidth, kTray, kBackground);
  RMPartRequest r = Request(kSlider, kWidth, kTray);
  r.flags |= kRMStretch;
  ASSERT_EQ(RMRenderPart(&r), 1);
  Oracle o(kWidth, kTray);
  ASSERT_TRUE(o.ok());
  o.SetUpForParts();
  DrawPart(o,
           Draw{kSlider, kRMNormalMode, 0, kWidth, kTray, Whole(ModelWindow(Aspect(kSlider)), kTray, kTray), 0, 0,
                kTray, kTray},
           kWidth, kTray);
  Pixels tray = Masked(o, kTray, kTray), expected;
  for (int y = 0; y < kTray; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const int from = x < 7 ? x : x >= kWidth - 6 ? x - (kWidth - kTray) : 7;
      expected.push_back(tray[size_t(y * kTray + from)]);
    }
  EXPECT_EQ(Differing(expected, kWidth, kTray), 0);
}

// A frame 500 wide is drawn as two tiles of 250; each renders its own
// portion of the model's window.
TEST_F(RenderOracleTest, AFrameDrawnInTilesShowsOneImage) {
  constexpr int kWidth = 500, kHeight = 12;
  FillDevice(0, 0, kWidth, kHeight, kBackground);
  RMPartRequest r = Request(kOuterFrame, kWidth, kHeight);
  ASSERT_EQ(RMRenderPart(&r), 1);
  const Window whole = ModelWindow(Aspect(kOuterFrame));
  Pixels expected(size_t(kWidth) * kHeight, kBackground);
  for (const auto &[from, to] : {std::pair{0, 250}, std::pair{250, 500}}) {
    Oracle o(to - from, kHeight);
    ASSERT_TRUE(o.ok());
    o.SetUpForParts();
    const Window cut = Cut(whole, from, to, kWidth, 0, kHeight, kHeight);
    DrawPart(o, Draw{kOuterFrame, kRMNormalMode, 0, kWidth, kHeight, cut, 0, 0, to - from, kHeight}, to - from,
             kHeight);
    // The frame's trays (9, 9) are odd: each tile goes as a frame, its
    // border strips 4 pixels wide from the rendering, its inside painted
    // in the colour of the pixel 5 in from its bottom-left corner.
    const uint32_t inside = Rgb(o.At(5, kHeight - 1 - 5));
    for (int y = 0; y < kHeight; ++y)
      for (int x = from; x < to; ++x) {
        const bool strip = x - from < 4 || to - x <= 4 || y < 4 || kHeight - y <= 4;
        expected[size_t(y * kWidth + x)] = strip ? Rgb(o.At(x - from, y)) : inside;
      }
  }
  EXPECT_EQ(Differing(expected, kWidth, kHeight), 0);
}

// Borders render the part with a 2-pixel margin (the blend border 1 pixel
// inside the part), outline or smooth it, and blend it over the port by
// its alpha (a border makes a part translucent).
TEST_F(RenderOracleTest, BlackAndBlendedBordersBlendOverThePort) {
  constexpr int kSide = 21, kBuffer = kSide + 4;
  for (uInt32 border : {uInt32(kRMBlackBorder), uInt32(kRMBlendBorder)}) {
    SCOPED_TRACE(border == kRMBlackBorder ? "black border" : "blend border");
    FillDevice(0, 0, kSide, kSide, kBackground);
    // The knob shrunk by the request's matrix, so that its outline lies
    // inside the part.
    static const float kShrink[16] = {0.7f, 0, 0, 0, 0, 0.7f, 0, 0, 0, 0, 0.7f, 0, 0, 0, 0, 1};
    RMPartRequest r = Request(kKnob, kSide, kSide);
    r.flags |= border;
    r.matrix = kShrink;
    ASSERT_EQ(RMRenderPart(&r), 1);
    Oracle o(kBuffer, kBuffer);
    ASSERT_TRUE(o.ok());
    o.SetUpForParts();
    // The blend border draws the model 1 pixel inside the part.
    const Window w = Whole(ModelWindow(Aspect(kKnob)), kSide, kSide, border == kRMBlendBorder ? 1 : 0);
    DrawPart(o, Draw{kKnob, kRMNormalMode, 0, kSide, kSide, w, 2, 2, kSide, kSide, kShrink}, kBuffer, kBuffer);
    if (border == kRMBlackBorder)
      RMBlackBorder(o.buffer().data(), kBuffer, kBuffer, 255);
    else
      RMBlendBorder(o.buffer().data(), kBuffer, kBuffer, 255);
    Pixels expected;
    int outlined = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint8_t *p = o.At(x + 2, y + 2);
        outlined += p[3] && Rgb(p) == 0x444444;
        expected.push_back(uint32_t(Blend(0x80, p[0], p[3])) << 16 | uint32_t(Blend(0x80, p[1], p[3])) << 8 |
                           Blend(0x80, p[2], p[3]));
      }
    if (border == kRMBlackBorder) {
      EXPECT_GT(outlined, kSide) << "the silhouette is outlined";
    }
    EXPECT_EQ(Differing(expected, kSide, kSide), 0);
  }
}

// A small scene: cleared to blue, a red triangle in an orthographic
// projection, replayed into a rect and issued straight to a context of the
// same size.
TEST_F(RenderOracleTest, ASmallSceneMatchesTheLibrarysOwn) {
  using Bytes = std::vector<uint8_t>;
  Bytes stream;
  const auto op = [&stream](uint16_t opcode, const Bytes &payload) {
    stream.push_back(uint8_t(opcode >> 8)), stream.push_back(uint8_t(opcode));
    const uint32_t size = uint32_t(payload.size());
    for (int i = 3; i >= 0; --i) stream.push_back(uint8_t(size >> (8 * i)));
    stream.insert(stream.end(), payload.begin(), payload.end());
  };
  const auto floats = [](std::initializer_list<float> values) {
    Bytes b;
    for (float f : values)
      for (int i = 3; i >= 0; --i) b.push_back(uint8_t(std::bit_cast<uint32_t>(f) >> (8 * i)));
    return b;
  };
  op(23, floats({0, 0, 1, 1}));           // clear colour
  op(24, {3});                            // clear colour and depth
  op(15, {1});                            // projection
  op(5, {});                              // identity
  op(17, floats({-1, 1, -1, 1, -1, 1}));  // glOrtho
  op(15, {0});                            // model-view
  op(5, {});                              //
  op(2, {0, 4});                          // triangles
  op(18, {255, 0, 0, 255});               // red
  op(1, floats({-0.8f, -0.7f, 0}));       //
  op(1, floats({0.9f, -0.5f, 0}));        //
  op(1, floats({-0.1f, 0.85f, 0}));       //
  op(3, {});                              //
  constexpr int kWidth = 30, kHeight = 20;
  FillDevice(0, 0, kWidth + 2, kHeight + 2, kBackground);
  const Rect rect = Engine(Rect{1, 1, 1 + kHeight, 1 + kWidth});
  RMRenderScene(stream.data(), int32(stream.size()), &rect);

  Oracle o(kWidth, kHeight);
  ASSERT_TRUE(o.ok());
  const RMGLTable &g = o.gl();
  g.glScissor(0, 0, kWidth, kHeight);
  g.glViewport(0, 0, kWidth, kHeight);
  g.glClearColor(0, 0, 1, 1);
  g.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  g.glMatrixMode(GL_PROJECTION);
  g.glLoadIdentity();
  g.glOrtho(-1, 1, -1, 1, -1, 1);
  g.glMatrixMode(GL_MODELVIEW);
  g.glLoadIdentity();
  g.glBegin(GL_TRIANGLES);
  const uint8_t colour[4] = {255, 0, 0, 255};
  g.glColor4ubv(colour);
  g.glVertex3f(-0.8f, -0.7f, 0);
  g.glVertex3f(0.9f, -0.5f, 0);
  g.glVertex3f(-0.1f, 0.85f, 0);
  g.glEnd();
  g.glFinish();
  Pixels expected(size_t(kWidth + 2) * (kHeight + 2), kBackground);
  int red = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      expected[size_t((y + 1) * (kWidth + 2) + x + 1)] = Rgb(o.At(x, y));
      red += Rgb(o.At(x, y)) == 0xFF0000;
    }
  EXPECT_GT(red, kWidth * kHeight / 4) << "the triangle is drawn";
  EXPECT_EQ(Differing(expected, kWidth + 2, kHeight + 2), 0);
}
}  // namespace render_oracle_test
