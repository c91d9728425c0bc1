// 3-D scene streams replayed with GL bound to recording stubs: the calls
// each opcode makes, the bounds every payload is read within, and how a
// damaged stream ends the scene with what was drawn so far written.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "draw/render/render.h"
#include "tests/draw/gl_recorder.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/debug_capture.h"

namespace scene_stream_test {
using screen_shapes_fixture::kRed;
using screen_shapes_fixture::kWhite;
using screen_shapes_fixture::ScreenShapesTest;
using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

// A stream written from the command layout: u16 opcode, i32 payload size,
// payload, all big-endian.
class Stream {
 public:
  // Takes the size field from the payload itself, so header and data agree. The overload below
  // writes whatever size it is given, which lets a test declare a size that the bytes after it do
  // not match.
  Stream &Op(uint16_t opcode, const Bytes &payload) { return Op(opcode, int32_t(payload.size()), payload); }
  Stream &Op(uint16_t opcode, int32_t size, const Bytes &payload) {
    bytes_.push_back(uint8_t(opcode >> 8)), bytes_.push_back(uint8_t(opcode));
    // The shift works on the unsigned value, so a negative size goes out as its two's complement
    // bytes: -1 becomes FF FF FF FF, and 400 becomes 00 00 01 90.
    for (int i = 3; i >= 0; --i) bytes_.push_back(uint8_t(uint32_t(size) >> (8 * i)));
    bytes_.insert(bytes_.end(), payload.begin(), payload.end());
    return *this;
  }
  const Bytes &bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

Bytes U16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes I32(int32_t v) {
  return {uint8_t(uint32_t(v) >> 24), uint8_t(uint32_t(v) >> 16), uint8_t(uint32_t(v) >> 8), uint8_t(v)};
}
// Each float is written as its IEEE bit pattern, high byte first, rather than converted to an
// integer: 1.0f becomes 3F 80 00 00. An empty list gives an empty payload.
Bytes F(std::initializer_list<float> values) {
  Bytes b;
  for (float f : values) {
    const Bytes w = I32(int32_t(std::bit_cast<uint32_t>(f)));
    b.insert(b.end(), w.begin(), w.end());
  }
  return b;
}
// Joins the parts with no padding or length between them. An inner brace list in a call, such as
// {1, 1}, becomes a part of raw single bytes, so byte fields can stand beside the wider fields
// from U16, I32 and F.
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes &p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

class SceneStreamTest : public ScreenShapesTest {
 protected:
  void SetUp() override {
    // The base fixture comes up first, and the stubs are installed before the port is opened and
    // before a scene can be rendered.
    ScreenShapesTest::SetUp();
    gl_recorder::Install();
    OpenPort();
  }
  void TearDown() override {
    // The renderer is shut down while the stubs are still installed, so GL calls made during
    // shutdown reach them and not a removed recorder. The base fixture goes last, the reverse of
    // SetUp.
    RMShutdown();
    gl_recorder::Remove();
    ScreenShapesTest::TearDown();
  }
  // Replays the stream into a 4 x 3 rect at (1, 1); the log from the
  // viewport on (context set-up left out) and the debug output.
  std::string Play(const Stream &s, Rect device = Rect{1, 1, 4, 5}) {
    const Rect r = Engine(device);
    // The log is cleared for each replay, so what a test reads afterwards belongs to the latest
    // scene alone.
    gl_recorder::Log().clear();
    return CaptureDebugOutput([&] { RMRenderScene(s.bytes().data(), int32_t(s.bytes().size()), &r); });
  }
  // The calls between the viewport and the final glFinish.
  static Lines Commands() {
    Lines out;
    bool in = false;
    // The viewport line is tested for last, so it switches collection on without being collected
    // itself, and glFinish is tested for first, so it is left out too. A log without a viewport
    // line gives an empty list.
    for (const std::string &line : gl_recorder::Log()) {
      if (line == "glFinish") break;
      if (in) out.push_back(line);
      if (line.rfind("glViewport", 0) == 0) in = true;
    }
    return out;
  }
};

TEST_F(SceneStreamTest, CommandsMakeTheirCalls) {
  struct Case {
    const char *what;
    Stream stream;
    Lines calls;
  };
  // In the depth case, opcode 22 carries one eight-byte big-endian double: 3F F0 and six zero
  // bytes are 1.0. In the list case, the request for list 6 arrives while 5 is open and makes no
  // call, the first opcode 12 closes list 5, and the second finds nothing open and makes no call
  // either.
  const Case cases[] = {
      {"a triangle begun, a normal, a vertex, ended",
       Stream().Op(2, U16(4)).Op(4, F({0, 0, 1})).Op(1, F({1, 2, 3})).Op(3, {}),
       {"glBegin 4", "glNormal3f 0 0 1", "glVertex3f 1 2 3", "glEnd"}},
      {"matrices",
       Stream()
           .Op(15, {1})
           .Op(5, {})
           .Op(17, F({-1, 1, -2, 2, 0.5, 10}))
           .Op(6, F({1, 2, 3}))
           .Op(7, F({90, 0, 0, 1}))
           .Op(8, F({2, 2, 2})),
       {"glMatrixMode 5889", "glLoadIdentity", "glOrtho -1 1 -2 2 0.5 10", "glTranslatef 1 2 3", "glRotatef 90 0 0 1",
        "glScalef 2 2 2"}},
      {"a matrix mode past the three is ignored", Stream().Op(15, {3}), {}},
      // 61 is texture generation T (0x0C61).
      {"capabilities 12 and 61; 62 lies outside the table",
       Stream().Op(19, U16(12)).Op(20, U16(61)).Op(19, U16(62)),
       {"glEnable 2929", "glDisable 3169"}},
      // Mask 0x0F: colour 0x4000, depth 0x100, accumulation 0x200, stencil 0x400.
      {"a colour, clear colour, clear depth and clear",
       Stream().Op(18, {1, 2, 3, 4}).Op(23, F({0.5, 0.25, 0, 1})).Op(22, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}).Op(24, {0x0F}),
       {"glColor4ubv 1 2 3 4", "glClearColor 0.5 0.25 0 1", "glClearDepth 1", "glClear 18176"}},
      {"blend factors: 4, 5 and the fall-backs one and zero",
       Stream().Op(25, {4, 5}).Op(25, {1, 9}),
       {"glBlendFunc 770 771", "glBlendFunc 1 0"}},
      {"front face, polygon mode, shade model",
       Stream().Op(26, {0}).Op(26, {1}).Op(27, {2, 1}).Op(34, U16(0)),
       {"glFrontFace 2305", "glFrontFace 2304", "glPolygonMode 1032 6913", "glShadeModel 7424"}},
      {"a light's diffuse colour; parameter 11 reads and calls nothing",
       Stream().Op(21, Cat({{1, 1}, F({1, 1, 1, 1})})).Op(21, {0, 11}),
       {"glLightfv 16385 4609 ..."}},
      {"materials: shininess, and an unknown parameter taken as ambient",
       Stream().Op(33, Cat({{2, 4}, F({64})})).Op(33, Cat({{7, 9}, F({1, 0, 0, 1})})),
       {"glMaterialfv 1032 5633 64", "glMaterialfv 1028 4608 1 0 0 1"}},
      {"the light model's ambient and two-sided",
       Stream().Op(35, Cat({U16(0), F({0.2f, 0.2f, 0.2f, 1})})).Op(35, Cat({U16(7), F({1})})),
       {"glLightModelfv 2899 0.2", "glLightModelfv 2898 1"}},
      {"a display list compiled and executed, called; list 0 and a nested list ignored",
       Stream()
           .Op(11, Cat({I32(5), {1}}))
           .Op(11, Cat({I32(6), {0}}))
           .Op(12, {})
           .Op(12, {})
           .Op(13, I32(5))
           .Op(13, I32(0))
           .Op(11, Cat({I32(0), {0}})),
       {"glNewList 5 4865", "glEndList", "glCallList 5"}},
      {"a list left open is closed when the scene ends",
       Stream().Op(11, Cat({I32(3), {0}})),
       {"glNewList 3 4864", "glEndList"}},
  };
  // The whole list is compared in order, so an extra call fails a case just as a missing one does.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Play(c.stream);
    EXPECT_EQ(Commands(), c.calls);
  }
}

// Three vertices and one triangle; the other arrays are empty.
Bytes Arrays(int32_t index) {
  // The first count and its nine floats are the vertices, the four zeros are the empty arrays, and
  // the next 1 is the triangle count, followed by its corners 0, 1 and index. With three vertices,
  // 2 is the last valid index and 3 the first one outside.
  return Cat(
      {I32(3), F({0, 0, 0, 1, 0, 0, 0, 1, 0}), I32(0), I32(0), I32(0), I32(0), I32(1), I32(0), I32(1), I32(index)});
}

TEST_F(SceneStreamTest, ArraysAreCheckedBeforeTheyAreDrawn) {
  Play(Stream().Op(14, Arrays(2)));
  EXPECT_EQ(Commands(),
            (Lines{"glEnableClientState 32884", "glVertexPointer 3 5126 0", "glDisableClientState 32885",
                   "glDisableClientState 32886", "glDisableClientState 32888", "glDisableClientState 32889",
                   "glDrawElements 4 3 5125", "glDisableClientState 32884", "glDisableClientState 32885",
                   "glDisableClientState 32886", "glDisableClientState 32888", "glDisableClientState 32889"}));
  std::string log = Play(Stream().Op(14, Arrays(3)));
  EXPECT_TRUE(gl_recorder::Calls("glDrawElements").empty()) << "an index past the vertices";
  // Changing the top byte of the vertex count leaves the header's payload size correct, so only
  // the count inside the payload is wrong. At 12 bytes a vertex, 0x10000003 vertices need
  // 3221225508 bytes, more than a signed 32-bit integer holds, so the bound must not be worked out
  // by a product that wraps.
  Bytes huge = Arrays(2);
  huge[0] = 0x10;  // 0x10000003 vertices
  log = Play(Stream().Op(14, huge).Op(5, {}));
  EXPECT_NE(log.find("This opcode doesn't fit in the data"), std::string::npos) << log;
  EXPECT_TRUE(Commands().empty()) << "the scene ends at the damaged command";
}

TEST_F(SceneStreamTest, DamagedStreamsEndTheScene) {
  struct Case {
    const char *what;
    Stream stream;
    const char *message;
    Lines calls;
  };
  // Where opcode 5 follows the damaged command, it would add a glLoadIdentity if the replay went
  // on. Its absence from the expected calls shows that the scene stopped there.
  const Case cases[] = {
      {"opcode 28 stops the replay",
       Stream().Op(5, {}).Op(28, {}).Op(5, {}),
       "Unknown opcode in RMRenderScene",
       {"glLoadIdentity"}},
      {"a negative payload size",
       Stream().Op(5, {}).Op(5, -1, {}).Op(5, {}),
       "This opcode doesn't fit in the data",
       {"glLoadIdentity"}},
      {"a payload past the stream",
       Stream().Op(5, {}).Op(6, 400, F({1, 2, 3})),
       "This opcode doesn't fit in the data",
       {"glLoadIdentity"}},
      {"a payload too short for its command",
       Stream().Op(6, F({1, 2})).Op(5, {}),
       "This opcode doesn't fit in the data",
       {}},
      {"a header cut short", Stream().Op(5, {}).Op(5, {}), "This opcode doesn't fit in the data", {"glLoadIdentity"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Stream s = c.stream;
    Bytes bytes = s.bytes();
    // Opcode 5 has no payload, so each command is a bare 6-byte header. Cutting 3 of the 12 bytes
    // leaves one whole command and half a header.
    if (std::string(c.what) == "a header cut short") bytes.resize(bytes.size() - 3);
    const Rect r = Engine(Rect{1, 1, 4, 5});
    gl_recorder::Log().clear();
    const std::string log = CaptureDebugOutput([&] { RMRenderScene(bytes.data(), int32_t(bytes.size()), &r); });
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(Commands(), c.calls);
    EXPECT_EQ(gl_recorder::Calls("glFinish").size(), 1u) << "what was drawn is written";
  }
}

// A 600 x 300 rect renders 512 x 300 at its top-left; the buffer's first
// row is the rect's bottom row.
TEST_F(SceneStreamTest, TheSceneIsAtMost512Square) {
  // Rect is top, left, bottom, right, so this one is 600 wide and 300 high: the width is cut to
  // 512 and the height stays.
  Play(Stream().Op(5, {}), Rect{0, 0, 300, 600});
  EXPECT_EQ(gl_recorder::Calls("glViewport"), Lines{"glViewport 0 0 512 300"});
  EXPECT_EQ(gl_recorder::Calls("glScissor"), Lines{"glScissor 0 0 512 300"});
  EXPECT_EQ(gl_recorder::Calls("OSMesaMakeCurrent").back(), "OSMesaMakeCurrent 5121 512 300");
  // Top equals bottom, so the rect has no height though it is 4 wide. It is turned away before the
  // first GL call, which is why the log stays empty.
  const std::string log = Play(Stream().Op(5, {}), Rect{1, 1, 1, 5});
  EXPECT_NE(log.find("Empty rect in RMRenderScene"), std::string::npos) << log;
  EXPECT_TRUE(gl_recorder::Log().empty());
}

TEST_F(SceneStreamTest, TheBufferLandsOnTheRect) {
  FillDevice(0, 0, 6, 5, kWhite);
  // The stubs draw nothing, so this hook supplies the picture when glFinish is called. It has to
  // be set before Play.
  gl_recorder::State().onFinish = [] {
    unsigned char *bytes = gl_recorder::State().buffer;
    std::memset(bytes, 0xFF, 4 * 4 * 3);
    // Pixels are four bytes each. Clearing the second and third leaves the first and last at FF,
    // which must come out as red. These are the buffer's first 16 bytes, and they show up in the
    // rect's last row, row 3 of the picture, in columns 1 to 4.
    for (int x = 0; x < 4; ++x) bytes[4 * x + 1] = bytes[4 * x + 2] = 0;  // the bottom row red
  };
  Play(Stream().Op(5, {}));
  EXPECT_TRUE(Matches("scene", 6, 5, {{'W', kWhite}, {'R', kRed}}, R"(
    WWWWWW
    WWWWWW
    WWWWWW
    WRRRRW
    WWWWWW
  )"));
}
}  // namespace scene_stream_test
