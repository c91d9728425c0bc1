// The renderer on the real off-screen OpenGL library (pinned to its plain
// C driver, the same pixels on every machine): anti-aliased polylines of
// every dash style against the same GL calls issued straight to the
// library, and a knob
// whose shape is symmetric and whose lit side is brighter. Few and small:
// making a context is slow under the emulator.
#include <GL/osmesa.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "draw/render/part_renderer.h"
#include "draw/render/render.h"
#include "tests/draw/screen_shapes_fixture.h"

namespace render_mesa_test {
using screen_shapes_fixture::kBlack;
using screen_shapes_fixture::kWhite;
using screen_shapes_fixture::ScreenShapesTest;

class RenderMesaTest : public ScreenShapesTest {
 protected:
  void SetUp() override {
    setenv("GALLIUM_DRIVER", "softpipe", 1);
    ScreenShapesTest::SetUp();
    OpenPort();
  }
  void TearDown() override {
    RMShutdown();
    ScreenShapesTest::TearDown();
  }
};

// The oracle: the library bound here on its own, one context on a buffer
// of its own; each polyline is drawn with the calls the renderer is meant
// to make over a white tile.
class LineOracle {
 public:
  LineOracle(int width, int height, int left, int top)
      : width_(width), height_(height), left_(left), top_(top), buffer_(size_t(width) * size_t(height) * 4) {
    library_ = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
    if (!library_) return;
    getProc_ = reinterpret_cast<OSMESAproc (*)(const char *)>(dlsym(library_, "OSMesaGetProcAddress"));
    auto create = reinterpret_cast<OSMesaContext (*)(GLenum, OSMesaContext)>(dlsym(library_, "OSMesaCreateContext"));
    makeCurrent_ = reinterpret_cast<GLboolean (*)(OSMesaContext, void *, GLenum, GLsizei, GLsizei)>(
        dlsym(library_, "OSMesaMakeCurrent"));
    auto pixelStore = reinterpret_cast<void (*)(GLint, GLint)>(dlsym(library_, "OSMesaPixelStore"));
    context_ = create(OSMESA_RGBA, nullptr);
    if (!context_ || !makeCurrent_(context_, buffer_.data(), GL_UNSIGNED_BYTE, width, height)) return;
    pixelStore(OSMESA_Y_UP, 1);
    ok_ = true;
  }
  ~LineOracle() {
    if (context_) reinterpret_cast<void (*)(OSMesaContext)>(dlsym(library_, "OSMesaDestroyContext"))(context_);
    if (library_) dlclose(library_);
  }
  bool ok() const { return ok_; }

  // The polyline of n segments with a pen of the width and dash style:
  // the pixels, 0x00RRGGBB from the top.
  std::vector<uint32_t> Draw(const Point *points, int n, int penWidth, int style) {
    // The renderer has made its own context current since.
    if (!makeCurrent_(context_, buffer_.data(), GL_UNSIGNED_BYTE, width_, height_)) return {};
#define GL(name, type) auto name = reinterpret_cast<type>(getProc_(#name))
    GL(glEnable, void (*)(GLenum));
    GL(glDisable, void (*)(GLenum));
    GL(glBlendFunc, void (*)(GLenum, GLenum));
    GL(glMatrixMode, void (*)(GLenum));
    GL(glLoadIdentity, void (*)());
    GL(glOrtho, void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble));
    GL(glScissor, void (*)(GLint, GLint, GLsizei, GLsizei));
    GL(glViewport, void (*)(GLint, GLint, GLsizei, GLsizei));
    GL(glColor4f, void (*)(GLfloat, GLfloat, GLfloat, GLfloat));
    GL(glLineWidth, void (*)(GLfloat));
    GL(glPointSize, void (*)(GLfloat));
    GL(glLineStipple, void (*)(GLint, GLushort));
    GL(glShadeModel, void (*)(GLenum));
    GL(glBegin, void (*)(GLenum));
    GL(glEnd, void (*)());
    GL(glVertex2f, void (*)(GLfloat, GLfloat));
    GL(glFinish, void (*)());
    GL(glRasterPos2f, void (*)(GLfloat, GLfloat));
    GL(glDrawPixels, void (*)(GLsizei, GLsizei, GLenum, GLenum, const GLvoid *));
#undef GL
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left_, left_ + width_, top_ + height_, top_, -100, 1000);
    glMatrixMode(GL_MODELVIEW);
    glScissor(0, 0, width_, height_);
    glViewport(0, 0, width_, height_);
    // The white port under the tile.
    const std::vector<uint8_t> white(buffer_.size(), 0xFF);
    glRasterPos2f(float(left_), float(top_ + height_));
    glDrawPixels(width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    // Stipples by dash style: dash, dot, dash-dot, dash-dot-dot, at
    // factor 2; solid otherwise.
    static const GLushort kStipple[5] = {0xFFFF, 0xFFF0, 0xCCCC, 0xFC30, 0xFCCC};
    glColor4f(0, 0, 0, 1);
    glLineWidth(float(penWidth + 0.5));
    glPointSize(float(penWidth - 0.5));
    glLineStipple(2, kStipple[style]);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_STIPPLE);
    glShadeModel(GL_SMOOTH);
    glLoadIdentity();
    if (style) {  // one strip through the points
      glBegin(GL_LINE_STRIP);
      for (int i = 0; i <= n; ++i) glVertex2f(float(points[i].h + 0.5), float(points[i].v + 0.5));
      glEnd();
    } else {  // separate segments, and with a wide pen a point at each inner joint
      glBegin(GL_LINES);
      for (int i = 0; i < n; ++i)
        for (int e = 0; e < 2; ++e) glVertex2f(float(points[i + e].h + 0.5), float(points[i + e].v + 0.5));
      glEnd();
      if (penWidth > 1) {
        glBegin(GL_POINTS);
        for (int i = 1; i < n; ++i) glVertex2f(float(points[i].h), float(points[i].v + 0.75));
        glEnd();
      }
    }
    glFinish();
    glDisable(GL_POINT_SMOOTH);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    std::vector<uint32_t> out;
    for (int y = height_ - 1; y >= 0; --y)
      for (int x = 0; x < width_; ++x) {
        const uint8_t *p = &buffer_[4 * (size_t(y) * size_t(width_) + size_t(x))];
        out.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
    return out;
  }

 private:
  int width_, height_, left_, top_;
  std::vector<uint8_t> buffer_;
  void *library_ = nullptr;
  OSMESAproc (*getProc_)(const char *) = nullptr;
  GLboolean (*makeCurrent_)(OSMesaContext, void *, GLenum, GLsizei, GLsizei) = nullptr;
  OSMesaContext context_ = nullptr;
  bool ok_ = false;
};

// A polyline of two segments with each dash style at widths 1 and 3.
TEST_F(RenderMesaTest, AntiAliasedLinesMatchTheLibrarysOwn) {
  // Device (1, 1) to (19, 11): the tile reaches (0, 0).
  const Rect bounds = Engine(Rect{1, 1, 11, 19});
  const Rect a = Engine(Rect{3, 2, 3, 2}), b = Engine(Rect{3, 16, 3, 16}), c = Engine(Rect{9, 12, 9, 12});
  const Point points[] = {{a.top, a.left}, {b.top, b.left}, {c.top, c.left}};
  LineOracle oracle(19, 11, bounds.left - 1, bounds.top - 1);
  ASSERT_TRUE(oracle.ok());
  for (int16 width : {1, 3})
    for (int32 style = 0; style <= 4; ++style) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", style " << style);
      FillDevice(0, 0, 20, 12, kWhite);
      PenState state{};
      state.foreColor = kBlack, state.size = width, state.style = style;
      const int32 pen = DNewPen(-1, kPenFore | kPenSize | kPenStyle, &state);
      ASSERT_GT(pen, 0);
      DSelectPen(pen, kBlack, kWhite);
      ASSERT_EQ(RMDrawAALines(points, 2, &bounds), 1);
      DSelectNormPen(kBlack, kWhite);
      (void)DDestroyPen(pen);
      const std::vector<uint32_t> expected = oracle.Draw(points, 2, width, style);
      const std::vector<uint32_t> drawn = draw_fixture::ReadPixels(0, 0, 19, 11);
      int differing = 0;
      for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != expected[i];
      EXPECT_EQ(differing, 0);
      // And the line is there: dark along its row, white far from it.
      int dark = 0;
      for (int x = 2; x < 16; ++x) dark += (drawn[3 * 19 + x] & 0xFF) < 0x80;
      EXPECT_GE(dark, 2);
      EXPECT_EQ(drawn[10 * 19 + 3], kWhite);
    }
}

// The generated knob (a dome) lit from the top left: its silhouette is the
// same mirrored left to right and top to bottom, and its top-left quarter
// is brighter than its bottom-right one.
TEST_F(RenderMesaTest, AKnobIsSymmetricAndLitFromTheTopLeft) {
  RMSetBlending(false, true);
  constexpr int kSide = 41;
  FillDevice(0, 0, kSide, kSide, kBlack);
  RMPartRequest r{};
  r.bounds = r.drawRect = Engine(Rect{0, 0, kSide, kSide});
  r.diffuse = 0xC0C0C0, r.specular = 0x404040, r.ambient = 0x202020;
  r.alpha = 255;
  r.model = 0;
  ASSERT_EQ(RMRenderPart(&r), 1);
  const std::vector<uint32_t> p = draw_fixture::ReadPixels(0, 0, kSide, kSide);
  const auto at = [&p](int x, int y) { return p[size_t(y * kSide + x)]; };
  int inside = 0, mirrorMismatch = 0;
  double topLeft = 0, bottomRight = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const bool shown = at(x, y) != kBlack;
      inside += shown;
      mirrorMismatch += shown != (at(kSide - 1 - x, y) != kBlack);
      mirrorMismatch += shown != (at(x, kSide - 1 - y) != kBlack);
      const double luminance = (at(x, y) >> 16 & 0xFF) + (at(x, y) >> 8 & 0xFF) + (at(x, y) & 0xFF);
      if (x < kSide / 2 && y < kSide / 2) topLeft += luminance;
      if (x > kSide / 2 && y > kSide / 2) bottomRight += luminance;
    }
  EXPECT_GT(inside, kSide * kSide / 4) << "the knob is drawn";
  EXPECT_LE(mirrorMismatch, inside / 25) << "its silhouette is symmetric";
  EXPECT_GT(topLeft, bottomRight) << "the lit side is brighter";
}
}  // namespace render_mesa_test
