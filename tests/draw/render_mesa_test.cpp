// The renderer on the real off-screen OpenGL library (pinned to its plain
// C driver, the same pixels on every machine): an anti-aliased polyline
// against the same GL calls issued straight to the library, and a knob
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

// The oracle: the library bound here on its own, the polyline drawn with
// the calls the renderer is meant to make over a white tile.
std::vector<uint32_t> OracleLine(int width, int height, int left, int top, const Point *points, int n) {
  void *library = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  auto getProc = reinterpret_cast<OSMESAproc (*)(const char *)>(dlsym(library, "OSMesaGetProcAddress"));
  auto create = reinterpret_cast<OSMesaContext (*)(GLenum, OSMesaContext)>(dlsym(library, "OSMesaCreateContext"));
  auto makeCurrent = reinterpret_cast<GLboolean (*)(OSMesaContext, void *, GLenum, GLsizei, GLsizei)>(
      dlsym(library, "OSMesaMakeCurrent"));
  auto pixelStore = reinterpret_cast<void (*)(GLint, GLint)>(dlsym(library, "OSMesaPixelStore"));
  auto destroy = reinterpret_cast<void (*)(OSMesaContext)>(dlsym(library, "OSMesaDestroyContext"));
#define GL(name, type) auto name = reinterpret_cast<type>(getProc(#name))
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
  std::vector<uint8_t> buffer(size_t(width) * size_t(height) * 4, 0xFF);
  OSMesaContext context = create(OSMESA_RGBA, nullptr);
  std::vector<uint32_t> out;
  if (context && makeCurrent(context, buffer.data(), GL_UNSIGNED_BYTE, width, height)) {
    pixelStore(OSMESA_Y_UP, 1);
    glEnable(GL_SCISSOR_TEST);
    glDisable(GL_DITHER);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(left, left + width, top + height, top, -100, 1000);
    glMatrixMode(GL_MODELVIEW);
    glScissor(0, 0, width, height);
    glViewport(0, 0, width, height);
    // The white port under the tile.
    const std::vector<uint8_t> white(buffer.size(), 0xFF);
    glRasterPos2f(float(left), float(top + height));
    glDrawPixels(width, height, GL_RGBA, GL_UNSIGNED_BYTE, white.data());
    glColor4f(0, 0, 0, 1);
    glLineWidth(1.5f);
    glPointSize(0.5f);
    glLineStipple(2, 0xFFFF);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glEnable(GL_LINE_STIPPLE);
    glShadeModel(GL_SMOOTH);
    glLoadIdentity();
    glBegin(GL_LINES);
    for (int i = 0; i < n; ++i)
      for (int e = 0; e < 2; ++e) glVertex2f(float(points[i + e].h + 0.5), float(points[i + e].v + 0.5));
    glEnd();
    glFinish();
    for (int y = height - 1; y >= 0; --y)
      for (int x = 0; x < width; ++x) {
        const uint8_t *p = &buffer[4 * (size_t(y) * size_t(width) + size_t(x))];
        out.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
      }
  }
  if (context) destroy(context);
  dlclose(library);
  return out;
}

TEST_F(RenderMesaTest, AnAntiAliasedLineMatchesTheLibrarysOwn) {
  FillDevice(0, 0, 20, 12, kWhite);
  DSelectNormPen(kBlack, kWhite);
  // Device (1, 1) to (19, 11): the tile reaches (0, 0).
  const Rect bounds = Engine(Rect{1, 1, 11, 19});
  const Rect a = Engine(Rect{3, 2, 3, 2}), b = Engine(Rect{3, 16, 3, 16}), c = Engine(Rect{9, 12, 9, 12});
  const Point points[] = {{a.top, a.left}, {b.top, b.left}, {c.top, c.left}};
  ASSERT_EQ(RMDrawAALines(points, 2, &bounds), 1);
  const std::vector<uint32_t> expected = OracleLine(19, 11, bounds.left - 1, bounds.top - 1, points, 2);
  ASSERT_EQ(expected.size(), size_t(19 * 11));
  const std::vector<uint32_t> drawn = draw_fixture::ReadPixels(0, 0, 19, 11);
  int differing = 0;
  for (size_t i = 0; i < drawn.size(); ++i) differing += drawn[i] != expected[i];
  EXPECT_EQ(differing, 0);
  // And the line is there: its row is dark, rows far from it are white.
  EXPECT_LT(drawn[3 * 19 + 8] & 0xFF, 0x80u);
  EXPECT_EQ(drawn[10 * 19 + 3], kWhite);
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
