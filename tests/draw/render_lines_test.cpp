// Anti-aliased polylines with GL bound to recording stubs: which lines,
// strips and joint points are issued for each pen, how the tile maps port
// coordinates onto the buffer, and that the port's pixels travel into the
// render buffer and back the right way up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/render/render.h"
#include "tests/draw/gl_recorder.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/draw_port.h"

namespace render_lines_test {
using screen_shapes_fixture::kRed;
using screen_shapes_fixture::kWhite;
using screen_shapes_fixture::ScreenShapesTest;
using Lines = std::vector<std::string>;

class RenderLinesTest : public ScreenShapesTest {
 protected:
  void SetUp() override {
    ScreenShapesTest::SetUp();
    gl_recorder::Install();
    OpenPort();
  }
  void TearDown() override {
    RMShutdown();
    gl_recorder::Remove();
    ScreenShapesTest::TearDown();
  }
  void SelectPen(int16 size, int32 style) {
    PenState state{};
    state.foreColor = 0x3366CC;
    state.size = size;
    state.style = style;
    const int32 pen = DNewPen(-1, kPenFore | kPenSize | kPenStyle, &state);
    ASSERT_GT(pen, 0);
    DSelectPen(pen, 0x3366CC, 0xFFFFFF);
  }
  // The calls between the first glBegin and the last glEnd.
  static Lines Geometry() {
    Lines out;
    bool in = false;
    for (const std::string &line : gl_recorder::Log()) {
      if (line.rfind("glBegin", 0) == 0) in = true;
      if (in && (line.rfind("glBegin", 0) == 0 || line.rfind("glVertex", 0) == 0 || line == "glEnd"))
        out.push_back(line);
    }
    return out;
  }
};

// Points {v, h}: (2, 1), (2, 5), (6, 5) within a 10 x 8 bounds.
const Point kPoints[] = {{2, 1}, {2, 5}, {6, 5}};

TEST_F(RenderLinesTest, PensIssueLinesStripsAndJoints) {
  struct Case {
    const char *what;
    int16 size;
    int32 style;
    const char *stipple, *lineWidth, *pointSize;
    Lines geometry;
  };
  const Case cases[] = {
      {"a 1-pixel solid pen: two separate lines, no joint points",
       1,
       0,
       "glLineStipple 2 65535",
       "glLineWidth 1.5",
       "glPointSize 0.5",
       {"glBegin 1", "glVertex2f 1.5 2.5", "glVertex2f 5.5 2.5", "glVertex2f 5.5 2.5", "glVertex2f 5.5 6.5", "glEnd"}},
      {"width 0 draws as width 1",
       0,
       0,
       "glLineStipple 2 65535",
       "glLineWidth 1.5",
       "glPointSize 0.5",
       {"glBegin 1", "glVertex2f 1.5 2.5", "glVertex2f 5.5 2.5", "glVertex2f 5.5 2.5", "glVertex2f 5.5 6.5", "glEnd"}},
      {"a 3-pixel solid pen adds one joint point at (h, v + 0.75)",
       3,
       0,
       "glLineStipple 2 65535",
       "glLineWidth 3.5",
       "glPointSize 2.5",
       {"glBegin 1", "glVertex2f 1.5 2.5", "glVertex2f 5.5 2.5", "glVertex2f 5.5 2.5", "glVertex2f 5.5 6.5", "glEnd",
        "glBegin 0", "glVertex2f 5 2.75", "glEnd"}},
      {"dash style 2: one strip stippled 0xCCCC",
       1,
       2,
       "glLineStipple 2 52428",
       "glLineWidth 1.5",
       "glPointSize 0.5",
       {"glBegin 3", "glVertex2f 1.5 2.5", "glVertex2f 5.5 2.5", "glVertex2f 5.5 6.5", "glEnd"}},
      {"dash style 1 at width 3: 0xFFF0, no joints",
       3,
       1,
       "glLineStipple 2 65520",
       "glLineWidth 3.5",
       "glPointSize 2.5",
       {"glBegin 3", "glVertex2f 1.5 2.5", "glVertex2f 5.5 2.5", "glVertex2f 5.5 6.5", "glEnd"}},
      {"dash style 3: 0xFC30", 1, 3, "glLineStipple 2 64560", "glLineWidth 1.5", "glPointSize 0.5", {}},
      {"dash style 4: 0xFCCC", 1, 4, "glLineStipple 2 64716", "glLineWidth 1.5", "glPointSize 0.5", {}},
  };
  const Rect bounds = Engine(Rect{0, 0, 8, 10});
  SelectPen(1, 0);
  ASSERT_EQ(RMDrawAALines(kPoints, 2, &bounds), 1);  // the context is made once, here
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SelectPen(c.size, c.style);
    gl_recorder::Log().clear();
    EXPECT_EQ(RMDrawAALines(kPoints, 2, &bounds), 1);
    EXPECT_EQ(gl_recorder::Calls("glLineStipple"), Lines{c.stipple});
    EXPECT_EQ(gl_recorder::Calls("glLineWidth"), Lines{c.lineWidth});
    EXPECT_EQ(gl_recorder::Calls("glPointSize"), Lines{c.pointSize});
    // The pen colour 0x3366CC as components.
    EXPECT_EQ(gl_recorder::Calls("glColor4f"), Lines{"glColor4f 0.2 0.4 0.8 1"});
    if (!c.geometry.empty()) {
      EXPECT_EQ(Geometry(), c.geometry);
    }
    EXPECT_EQ(gl_recorder::Calls("glEnable"),
              (Lines{"glEnable 2832", "glEnable 2848", "glEnable 3042", "glEnable 2852"}));
    EXPECT_EQ(gl_recorder::Calls("glDisable"),
              (Lines{"glDisable 2832", "glDisable 2848", "glDisable 3042", "glDisable 2852"}));
  }
}

// The tile is the bounds widened by a pixel above and to the left; its
// port coordinates map onto the buffer with the top at the buffer's top.
TEST_F(RenderLinesTest, TheTileMapsPortCoordinatesOntoTheBuffer) {
  SelectPen(1, 0);
  const Rect bounds = Engine(Rect{0, 0, 8, 10});
  EXPECT_EQ(RMDrawAALines(kPoints, 2, &bounds), 1);
  const int l = bounds.left - 1, t = bounds.top - 1, r = bounds.right, b = bounds.bottom;
  EXPECT_EQ(gl_recorder::Calls("glOrtho"), Lines{"glOrtho " + std::to_string(l) + " " + std::to_string(r) + " " +
                                                 std::to_string(b) + " " + std::to_string(t) + " -100 1000"});
  EXPECT_EQ(gl_recorder::Calls("glViewport"), Lines{"glViewport 0 0 11 9"});
  EXPECT_EQ(gl_recorder::Calls("glScissor"), Lines{"glScissor 0 0 11 9"});
}

// What "GL" draws at glFinish lands on the port: the buffer's first row is
// the tile's bottom row. The rest of the tile comes back as it was.
TEST_F(RenderLinesTest, TheBufferIsWrittenBackBottomUp) {
  SelectPen(1, 0);
  FillDevice(0, 0, 6, 5, kWhite);
  gl_recorder::State().onFinish = [] {
    unsigned char *row0 = gl_recorder::State().buffer;  // bottom row, leftmost pixel
    row0[0] = 0xFF, row0[1] = 0, row0[2] = 0, row0[3] = 0xFF;
  };
  // Bounds (1, 1) to (5, 4): the tile reaches (0, 0).
  const Rect bounds = Engine(Rect{1, 1, 4, 5});
  const Point line[] = {{Engine(Rect{2, 2, 2, 2}).top, Engine(Rect{2, 2, 2, 2}).left},
                        {Engine(Rect{2, 3, 2, 3}).top, Engine(Rect{2, 3, 2, 3}).left}};
  EXPECT_EQ(RMDrawAALines(line, 1, &bounds), 1);
  EXPECT_TRUE(Matches("bottom-left of the tile", 6, 5, {{'W', kWhite}, {'R', kRed}}, R"(
    WWWWWW
    WWWWWW
    WWWWWW
    RWWWWW
    WWWWWW
  )"));
}

TEST_F(RenderLinesTest, FailuresDrawNothing) {
  SelectPen(1, 0);
  const Rect bounds = Engine(Rect{0, 0, 8, 10});
  const Rect empty = Engine(Rect{0, 0, 0, 10});
  gl_recorder::Log().clear();
  EXPECT_EQ(RMDrawAALines(kPoints, 0, &bounds), 1);
  EXPECT_EQ(RMDrawAALines(kPoints, 2, &empty), 1);
  EXPECT_TRUE(gl_recorder::Log().empty());
  gl_recorder::State().failCreate = true;
  std::string log;
  int32 result = 1;
  log = CaptureDebugOutput([&] { result = RMDrawAALines(kPoints, 2, &bounds); });
  EXPECT_EQ(result, 0);
  EXPECT_NE(log.find("Unable to Create OpenGL context for antialiased lines."), std::string::npos) << log;
  EXPECT_TRUE(gl_recorder::Calls("glBegin").empty());
}
}  // namespace render_lines_test
