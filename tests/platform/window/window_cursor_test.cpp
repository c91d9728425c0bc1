// Cursors: the built-in shapes, cursors made from AND and XOR planes,
// their handles and counts, SetCursor and the display, and what the default
// window procedure answers to WM_SETCURSOR.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/window/cursor.h"
#include "tests/platform/window/window_test_kit.h"
#include "tests/support/desktop_kit.h"
#include "tests/support/text_picture.h"

namespace window_cursor_test {
using namespace platform;
using desktop_kit::TestDesktop;

// A cursor image as a text picture sees it: alpha has no place in a text
// picture, so each of the three pixels a cursor may hold gets a colour of
// its own, and any other pixel one that no legend names ('?').
constexpr uint32_t kSeeThrough = 0xFF00FF;
constexpr uint32_t kOddPixel = 0x808080;
uint32_t Visible(uint32_t argb) {
  switch (argb) {
    case 0x00000000: return kSeeThrough;
    case 0xFF000000: return 0x000000;
    case 0xFFFFFFFF: return 0xFFFFFF;
    default: return kOddPixel;
  }
}
// 'x' marks where a plane asks for an inversion: it is shown black.
const text_picture::Legend kLegend{{'.', kSeeThrough}, {'#', 0x000000}, {'x', 0x000000}, {'o', 0xFFFFFF}};

::testing::AssertionResult MatchesImage(const char *name, const CursorImage &image, const char *picture) {
  std::vector<uint32_t> pixels;
  for (uint32_t p : image.pixels) pixels.push_back(Visible(p));
  if (pixels.size() != size_t(image.width) * size_t(image.height))
    return ::testing::AssertionFailure() << name << ": " << pixels.size() << " pixels for " << image.width << " x "
                                         << image.height;
  return text_picture::MatchesPicture(name, pixels.data(), image.width, image.height, image.width, kLegend, picture);
}

CursorImage ImageOf(HCURSOR cursor) {
  CursorImage image;
  EXPECT_TRUE(GetCursorImage(cursor, &image)) << "cursor " << cursor;
  return image;
}

uint32_t At(const CursorImage &image, int x, int y) {
  return image.pixels[size_t(y) * size_t(image.width) + size_t(x)];
}

// Leaves, for each test, the count of made cursors and the shown cursor as
// the test found them.
class CursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cursorsBefore_ = GetWindowObjectCounts().cursors;
    SetCursor(0);
  }
  void TearDown() override {
    SetCursor(0);
    EXPECT_EQ(GetWindowObjectCounts().cursors, cursorsBefore_) << "a cursor was left";
  }
  int cursorsBefore_ = 0;
};

struct BuiltIn {
  const char *name;
  uintptr_t id;
};
const BuiltIn kBuiltIns[] = {
    {"arrow", IDC_ARROW},      {"I-beam", IDC_IBEAM},       {"wait", IDC_WAIT},
    {"cross", IDC_CROSS},      {"NW-SE", IDC_SIZENWSE},     {"NE-SW", IDC_SIZENESW},
    {"west-east", IDC_SIZEWE}, {"north-south", IDC_SIZENS}, {"all ways", IDC_SIZEALL},
};

// Every id the window code loads gives a cursor, the same one each time,
// and a different one from every other id; loading makes nothing to count.
TEST_F(CursorTest, EachBuiltInIdLoadsOneSharedCursorOfItsOwn) {
  std::vector<HCURSOR> seen;
  for (const BuiltIn &b : kBuiltIns) {
    SCOPED_TRACE(b.name);
    const HCURSOR cursor = LoadCursor(nullptr, b.id);
    ASSERT_NE(cursor, 0u);
    EXPECT_EQ(LoadCursor(nullptr, b.id), cursor);
    for (HCURSOR other : seen) EXPECT_NE(cursor, other);
    seen.push_back(cursor);
    CursorImage image;
    EXPECT_TRUE(GetCursorImage(cursor, &image));
  }
  EXPECT_EQ(GetWindowObjectCounts().cursors, cursorsBefore_);
}

// Modules hold no cursors, and only the kept ids name built-in ones.
TEST_F(CursorTest, LoadCursorRefusesInstancesAndUnknownNames) {
  int module = 0;
  const struct {
    const char *what;
    void *instance;
    uintptr_t name;
  } cases[] = {
      {"an instance", &module, IDC_ARROW},
      {"no name", nullptr, 0},
      {"a small number", nullptr, 1},
      {"an id between the kept ones", nullptr, IDC_CROSS + 1},
      {"an id past the kept ones", nullptr, IDC_SIZEALL + 1},
      {"a kept id above 16 bits", nullptr, IDC_ARROW + 0x10000},
      {"a text name's address", nullptr, reinterpret_cast<uintptr_t>("arrow")},
  };
  for (const auto &c : cases) EXPECT_EQ(LoadCursor(c.instance, c.name), 0u) << c.what;
}

// The design rule of the built-in pictures, which keeps them visible over
// any background: black shapes inside a white outline, no stray white, the
// hot spot on an opaque pixel, and nothing but the three pixels.
TEST_F(CursorTest, BuiltInCursorsAreBlackShapesInsideAWhiteOutline) {
  for (const BuiltIn &b : kBuiltIns) {
    SCOPED_TRACE(b.name);
    const CursorImage image = ImageOf(LoadCursor(nullptr, b.id));
    ASSERT_GT(image.width, 0);
    ASSERT_GT(image.height, 0);
    ASSERT_EQ(image.pixels.size(), size_t(image.width) * size_t(image.height));
    const auto black = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < image.width && y < image.height && At(image, x, y) == 0xFF000000;
    };
    int blacks = 0, whites = 0;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const uint32_t p = At(image, x, y);
        EXPECT_TRUE(p == 0 || p == 0xFF000000 || p == 0xFFFFFFFF) << "pixel " << x << "," << y;
        if (p == 0xFF000000) {
          ++blacks;
          const int around[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
          for (const auto &n : around) {
            const bool inside = n[0] >= 0 && n[1] >= 0 && n[0] < image.width && n[1] < image.height;
            EXPECT_TRUE(inside && At(image, n[0], n[1]) != 0) << "black " << x << "," << y << " is not outlined";
          }
        }
        if (p == 0xFFFFFFFF) {
          ++whites;
          bool nearBlack = false;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) nearBlack = nearBlack || black(x + dx, y + dy);
          EXPECT_TRUE(nearBlack) << "white " << x << "," << y << " outlines nothing";
        }
      }
    EXPECT_GT(blacks, 0);
    EXPECT_GT(whites, 0);
    ASSERT_TRUE(image.hotSpot.x >= 0 && image.hotSpot.x < image.width && image.hotSpot.y >= 0 &&
                image.hotSpot.y < image.height);
    EXPECT_NE(At(image, image.hotSpot.x, image.hotSpot.y), 0u) << "the hot spot is on a transparent pixel";
  }
}

// The arrow points with its tip: no black lies above its hot spot's row or
// left of its column. Every other cursor points with its centre: the hot
// spot is the middle of its black pixels' box.
TEST_F(CursorTest, HotSpotsLieOnTheArrowsTipAndTheOtherShapesCentres) {
  for (const BuiltIn &b : kBuiltIns) {
    SCOPED_TRACE(b.name);
    const CursorImage image = ImageOf(LoadCursor(nullptr, b.id));
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x)
        if (At(image, x, y) == 0xFF000000) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    if (b.id == IDC_ARROW) {
      EXPECT_EQ(At(image, image.hotSpot.x, image.hotSpot.y), 0xFF000000u);
      EXPECT_EQ(image.hotSpot.x, left);
      EXPECT_EQ(image.hotSpot.y, top);
    } else {
      EXPECT_EQ((left + right) % 2, 0) << "no middle column";
      EXPECT_EQ((top + bottom) % 2, 0) << "no middle row";
      EXPECT_EQ(image.hotSpot.x, (left + right) / 2);
      EXPECT_EQ(image.hotSpot.y, (top + bottom) / 2);
    }
  }
}

// The image seen in a mirror or turned over its diagonal, hot spot and all.
enum class Turn { kMirrorLeftRight, kMirrorTopBottom, kTranspose };
CursorImage Turned(const CursorImage &in, Turn turn) {
  CursorImage out;
  out.width = turn == Turn::kTranspose ? in.height : in.width;
  out.height = turn == Turn::kTranspose ? in.width : in.height;
  out.pixels.resize(in.pixels.size());
  const auto map = [&](int x, int y) {
    switch (turn) {
      case Turn::kMirrorLeftRight: return POINT{in.width - 1 - x, y};
      case Turn::kMirrorTopBottom: return POINT{x, in.height - 1 - y};
      default: return POINT{y, x};
    }
  };
  for (int y = 0; y < in.height; ++y)
    for (int x = 0; x < in.width; ++x) {
      const POINT to = map(x, y);
      out.pixels[size_t(to.y) * size_t(out.width) + size_t(to.x)] = At(in, x, y);
    }
  out.hotSpot = map(in.hotSpot.x, in.hotSpot.y);
  return out;
}

// How the shapes were drawn: the pairs that are mirror images of each
// other, and the shapes that are their own mirror images. A slip of the
// pen in one picture breaks its relation.
TEST_F(CursorTest, BuiltInShapesKeepTheirSymmetries) {
  const struct {
    const char *what;
    uintptr_t from;
    Turn turn;
    uintptr_t to;
  } relations[] = {
      {"north-south is west-east on its side", IDC_SIZEWE, Turn::kTranspose, IDC_SIZENS},
      {"NE-SW is NW-SE in a mirror", IDC_SIZENWSE, Turn::kMirrorLeftRight, IDC_SIZENESW},
      {"NW-SE lies along its diagonal", IDC_SIZENWSE, Turn::kTranspose, IDC_SIZENWSE},
      {"NW-SE upside down and mirrored", IDC_SIZENESW, Turn::kMirrorTopBottom, IDC_SIZENWSE},
      {"west-east left to right", IDC_SIZEWE, Turn::kMirrorLeftRight, IDC_SIZEWE},
      {"west-east top to bottom", IDC_SIZEWE, Turn::kMirrorTopBottom, IDC_SIZEWE},
      {"all ways left to right", IDC_SIZEALL, Turn::kMirrorLeftRight, IDC_SIZEALL},
      {"all ways top to bottom", IDC_SIZEALL, Turn::kMirrorTopBottom, IDC_SIZEALL},
      {"all ways on its side", IDC_SIZEALL, Turn::kTranspose, IDC_SIZEALL},
      {"cross left to right", IDC_CROSS, Turn::kMirrorLeftRight, IDC_CROSS},
      {"cross top to bottom", IDC_CROSS, Turn::kMirrorTopBottom, IDC_CROSS},
      {"cross on its side", IDC_CROSS, Turn::kTranspose, IDC_CROSS},
      {"I-beam left to right", IDC_IBEAM, Turn::kMirrorLeftRight, IDC_IBEAM},
      {"I-beam top to bottom", IDC_IBEAM, Turn::kMirrorTopBottom, IDC_IBEAM},
      {"wait left to right", IDC_WAIT, Turn::kMirrorLeftRight, IDC_WAIT},
  };
  for (const auto &r : relations) {
    SCOPED_TRACE(r.what);
    const CursorImage turned = Turned(ImageOf(LoadCursor(nullptr, r.from)), r.turn);
    const CursorImage expected = ImageOf(LoadCursor(nullptr, r.to));
    EXPECT_EQ(turned.width, expected.width);
    EXPECT_EQ(turned.height, expected.height);
    EXPECT_EQ(turned.hotSpot.x, expected.hotSpot.x);
    EXPECT_EQ(turned.hotSpot.y, expected.hotSpot.y);
    EXPECT_TRUE(turned.pixels == expected.pixels);
  }
  // The arrow is no mirror image of itself.
  const CursorImage arrow = ImageOf(LoadCursor(nullptr, IDC_ARROW));
  EXPECT_FALSE(Turned(arrow, Turn::kMirrorLeftRight).pixels == arrow.pixels);
}

// Planes written by hand and the pictures they make, drawn by hand from the
// rule: AND 1 XOR 0 transparent ('.'), AND 0 XOR 0 black ('#'), AND 0 XOR 1
// white ('o'), AND 1 XOR 1 inverted, shown black ('x'). Rows are padded to
// 16 bits; the padding holds bits that must not be read.
TEST_F(CursorTest, CreateCursorTurnsHandWrittenPlanesIntoTheirPictures) {
  const struct {
    const char *what;
    int width, height;
    POINT hot;
    std::vector<uint8_t> andPlane, xorPlane;
    const char *picture;
  } cases[] = {
      {"every pair of bits, rows of two bytes",
       8,
       4,
       {0, 0},
       {0xF0, 0xFF, 0x0F, 0x00, 0xAA, 0xFF, 0x00, 0x55},
       {0xCC, 0xFF, 0x3C, 0xAA, 0xFF, 0x00, 0x81, 0xFF},
       R"(
         xx..oo##
         ##ooxx..
         xoxoxoxo
         o######o
       )"},
      {"five pixels of a byte, the rest of the row unread",
       5,
       3,
       {2, 1},
       {0x07, 0xFF, 0xFF, 0xFF, 0x50, 0x00},
       {0x88, 0x00, 0x27, 0xFF, 0xF8, 0x00},
       R"(
         o###o
         ..x..
         oxoxo
       )"},
      {"seventeen pixels: a third byte and a padding byte",
       17,
       2,
       {16, 0},
       {0xFF, 0xFF, 0x7F, 0xAA, 0x00, 0x0F, 0x80, 0x00},
       {0x00, 0xFF, 0x80, 0x55, 0xF0, 0x33, 0x00, 0xFF},
       R"(
         ........xxxxxxxxo
         oooo######oo..xx.
       )"},
      {"thirty-two pixels: four bytes, no padding",
       32,
       2,
       {31, 1},
       {0x80, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF},
       {0x00, 0x00, 0x00, 0x01, 0x0F, 0x00, 0xF0, 0x00},
       R"(
         .##############################x
         ....xxxx........xxxx............
       )"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const HCURSOR cursor =
        CreateCursor(nullptr, c.hot.x, c.hot.y, c.width, c.height, c.andPlane.data(), c.xorPlane.data());
    ASSERT_NE(cursor, 0u);
    const CursorImage image = ImageOf(cursor);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.hotSpot.x, c.hot.x);
    EXPECT_EQ(image.hotSpot.y, c.hot.y);
    EXPECT_TRUE(MatchesImage("planes", image, c.picture));
    EXPECT_TRUE(DestroyCursor(cursor));
  }
}

// Bad arguments make no cursor and read nothing past what a right size
// would need (the planes here are only as long as the smallest cursor's,
// so a size let through reads out of bounds under the sanitizer).
TEST_F(CursorTest, CreateCursorRefusesBadArguments) {
  const std::vector<uint8_t> plane(2, 0);
  const uint8_t *p = plane.data();
  const struct {
    const char *what;
    int hotX, hotY, width, height;
    const void *andPlane, *xorPlane;
  } cases[] = {
      {"no AND plane", 0, 0, 1, 1, nullptr, p},
      {"no XOR plane", 0, 0, 1, 1, p, nullptr},
      {"no width", 0, 0, 0, 1, p, p},
      {"no height", 0, 0, 1, 0, p, p},
      {"a negative width", 0, 0, -16, 1, p, p},
      {"a negative height", 0, 0, 1, -1, p, p},
      {"a width past the limit", 0, 0, kMaxCursorSide + 1, 1, p, p},
      {"a height past the limit", 0, 0, 1, kMaxCursorSide + 1, p, p},
      {"a huge width", 0, 0, INT_MAX, 1, p, p},
      {"a huge height", 0, 0, 1, INT_MAX, p, p},
      {"the smallest width", 0, 0, INT_MIN, 1, p, p},
      {"a hot spot left of the image", -1, 0, 1, 1, p, p},
      {"a hot spot above the image", 0, -1, 1, 1, p, p},
      {"a hot spot right of the image", 1, 0, 1, 1, p, p},
      {"a hot spot below the image", 0, 1, 1, 1, p, p},
  };
  for (const auto &c : cases)
    EXPECT_EQ(CreateCursor(nullptr, c.hotX, c.hotY, c.width, c.height, c.andPlane, c.xorPlane), 0u) << c.what;
  EXPECT_EQ(GetWindowObjectCounts().cursors, cursorsBefore_);
}

// The largest and smallest cursors read their planes exactly to the end.
TEST_F(CursorTest, CreateCursorReadsPlanesOfTheLimitsSizesExactly) {
  const struct {
    int side;
    size_t bytes;
  } sizes[] = {{1, 2}, {kMaxCursorSide, size_t(kMaxCursorSide) * kMaxCursorSide / 8}};
  for (const auto &s : sizes) {
    SCOPED_TRACE(s.side);
    const std::vector<uint8_t> andPlane(s.bytes, 0x00), xorPlane(s.bytes, 0xFF);
    const HCURSOR cursor =
        CreateCursor(nullptr, s.side - 1, s.side - 1, s.side, s.side, andPlane.data(), xorPlane.data());
    ASSERT_NE(cursor, 0u);
    const CursorImage image = ImageOf(cursor);
    EXPECT_EQ(image.pixels, std::vector<uint32_t>(size_t(s.side) * size_t(s.side), 0xFFFFFFFF)) << "all white";
    EXPECT_TRUE(DestroyCursor(cursor));
  }
}

// A made cursor is counted until destroyed; its handle is refused from then
// on, also after its slot is used again; the built-in cursors stay.
TEST_F(CursorTest, DestroyCursorEndsMadeCursorsOnlyAndStaleHandlesAreRefused) {
  const uint8_t andPlane[2] = {0x00, 0x00}, xorPlane[2] = {0x80, 0x00};
  const HCURSOR made = CreateCursor(nullptr, 0, 0, 1, 1, andPlane, xorPlane);
  ASSERT_NE(made, 0u);
  EXPECT_EQ(GetWindowObjectCounts().cursors, cursorsBefore_ + 1);
  EXPECT_TRUE(DestroyCursor(made));
  EXPECT_EQ(GetWindowObjectCounts().cursors, cursorsBefore_);
  EXPECT_FALSE(DestroyCursor(made)) << "destroyed twice";

  CursorImage image;
  image.width = 7;
  EXPECT_FALSE(GetCursorImage(made, &image));
  EXPECT_EQ(image.width, 7) << "a failed read leaves the image alone";

  const HCURSOR next = CreateCursor(nullptr, 0, 0, 1, 1, andPlane, xorPlane);
  ASSERT_NE(next, 0u);
  EXPECT_NE(next, made) << "a slot used again gets a new handle";
  EXPECT_FALSE(GetCursorImage(made, &image));
  EXPECT_FALSE(DestroyCursor(made));
  EXPECT_TRUE(GetCursorImage(next, &image));
  EXPECT_FALSE(GetCursorImage(next, nullptr));
  EXPECT_TRUE(DestroyCursor(next));

  for (HCURSOR bad : {HCURSOR(0), HCURSOR(0xDEAD), HCURSOR(0xFFFFFFFF)}) {
    EXPECT_FALSE(DestroyCursor(bad)) << bad;
    EXPECT_FALSE(GetCursorImage(bad, &image)) << bad;
  }

  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  const CursorImage before = ImageOf(arrow);
  EXPECT_TRUE(DestroyCursor(arrow));
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_TRUE(ImageOf(arrow).pixels == before.pixels) << "a built-in cursor outlives DestroyCursor";
}

// Threads make and destroy cursors side by side; the count comes back.
TEST_F(CursorTest, CursorsAreMadeAndDestroyedOnManyThreads) {
  const uint8_t andPlane[4] = {0x0F, 0x00, 0xF0, 0x00}, xorPlane[4] = {0x3C, 0x00, 0x3C, 0x00};
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      for (int round = 0; round < 100; ++round) {
        const HCURSOR cursor = CreateCursor(nullptr, 1, 1, 8, 2, andPlane, xorPlane);
        CursorImage image;
        if (!cursor || !GetCursorImage(cursor, &image) || At(image, 2, 0) != 0xFFFFFFFF || !DestroyCursor(cursor))
          ++failures[size_t(i)];
      }
    });
  for (std::thread &t : threads) t.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

// SetCursor answers the cursor shown before and tells the display; a handle
// that names no cursor changes nothing. Destroying the shown cursor leaves
// the display as it is.
TEST_F(CursorTest, SetCursorShowsCursorsOnTheDisplayAndRefusesStaleOnes) {
  TestDesktop desktop(16, 16);
  const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  const uint8_t andPlane[2] = {0x00, 0x00}, xorPlane[2] = {0x00, 0x00};
  const HCURSOR made = CreateCursor(nullptr, 0, 0, 1, 1, andPlane, xorPlane);
  ASSERT_NE(made, 0u);

  EXPECT_EQ(SetCursor(arrow), 0u);
  EXPECT_EQ(desktop.Display().Cursor(), arrow);
  EXPECT_EQ(SetCursor(made), arrow);
  EXPECT_EQ(desktop.Display().Cursor(), made);
  for (uintptr_t bad : {uintptr_t(0xDEAD), uintptr_t(0xFFFFFFFF)}) {
    EXPECT_EQ(SetCursor(bad), 0u) << bad;
    EXPECT_EQ(desktop.Display().Cursor(), made) << bad;
  }
  EXPECT_TRUE(DestroyCursor(made));
  EXPECT_EQ(desktop.Display().Cursor(), made);
  EXPECT_EQ(SetCursor(made), 0u) << "a destroyed cursor cannot be shown";
  EXPECT_EQ(SetCursor(0), made) << "the one shown before, as it was given";
  EXPECT_EQ(desktop.Display().Cursor(), 0u);
}

// WM_SETCURSOR as the default procedure answers it, with a desktop to show
// the cursor and ring the bell.
class DefaultSetCursorTest : public window_test::WindowTest {
 protected:
  static constexpr const char *kCursorClass = "ZRTestCursorWindow";

  void SetUp() override {
    WindowTest::SetUp();
    cursorsBefore_ = GetWindowObjectCounts().cursors;
    const uint8_t andPlane[2] = {0x00, 0x00}, whitePlane[2] = {0x80, 0x00}, blackPlane[2] = {0x00, 0x00};
    classCursor_ = CreateCursor(nullptr, 0, 0, 1, 1, andPlane, whitePlane);
    untouched_ = CreateCursor(nullptr, 0, 0, 1, 1, andPlane, blackPlane);
    ASSERT_NE(classCursor_, 0u);
    ASSERT_NE(untouched_, 0u);
    WNDCLASSEXA wc{0, RecordingProc, 0, nullptr, 0, 0, classCursor_, kCursorClass};
    ASSERT_NE(RegisterClassExA(&wc), 0);
  }

  void TearDown() override {
    for (HWND h : made_)
      if (IsWindow(h)) DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassA(kCursorClass, nullptr));
    SetCursor(0);
    EXPECT_TRUE(DestroyCursor(classCursor_));
    EXPECT_TRUE(DestroyCursor(untouched_));
    EXPECT_EQ(GetWindowObjectCounts().cursors, cursorsBefore_);
    WindowTest::TearDown();
  }

  // A window of the class that has a cursor.
  HWND MakeWithCursor(uint32_t style, HWND parent = 0) {
    const HWND h = CreateWindowExA(0, kCursorClass, "cursor", style, 0, 0, 10, 10, parent, 0, nullptr, nullptr);
    made_.push_back(h);
    return h;
  }

  static LPARAM Where(int hit, UINT pointerMessage) { return LPARAM(pointerMessage << 16 | (uint32_t(hit) & 0xFFFF)); }

  HCURSOR classCursor_ = 0;
  HCURSOR untouched_ = 0;  // shown before each question, so that a cursor left alone shows
  int cursorsBefore_ = 0;
};

// What the default procedure shows for each HT code, whether it answers
// that it set a cursor, and the bell a press on a window that takes no
// input rings.
TEST_F(DefaultSetCursorTest, AnswersEachHitCodeWithItsCursor) {
  TestDesktop desktop(32, 32);
  constexpr uintptr_t kClassCursor = 1, kNone = 0;  // in place of an IDC_ id
  const struct {
    const char *what;
    int hit;
    UINT pointer;
    bool classHasCursor;
    uintptr_t shows;  // an IDC_ id, kClassCursor, or kNone for no change
    LRESULT answer;
    bool bell;
  } cases[] = {
      {"client area, class cursor", HTCLIENT, WM_MOUSEMOVE, true, kClassCursor, 1, false},
      {"client area, press", HTCLIENT, WM_LBUTTONDOWN, true, kClassCursor, 1, false},
      {"client area, no class cursor", HTCLIENT, WM_MOUSEMOVE, false, kNone, 0, false},
      {"left side", HTLEFT, WM_MOUSEMOVE, true, IDC_SIZEWE, 1, false},
      {"right side", HTRIGHT, WM_MOUSEMOVE, true, IDC_SIZEWE, 1, false},
      {"top side", HTTOP, WM_MOUSEMOVE, false, IDC_SIZENS, 1, false},
      {"bottom side", HTBOTTOM, WM_MOUSEMOVE, true, IDC_SIZENS, 1, false},
      {"top left corner", HTTOPLEFT, WM_MOUSEMOVE, true, IDC_SIZENWSE, 1, false},
      {"bottom right corner", HTBOTTOMRIGHT, WM_MOUSEMOVE, true, IDC_SIZENWSE, 1, false},
      {"top right corner", HTTOPRIGHT, WM_MOUSEMOVE, true, IDC_SIZENESW, 1, false},
      {"bottom left corner", HTBOTTOMLEFT, WM_MOUSEMOVE, false, IDC_SIZENESW, 1, false},
      {"left side, press", HTLEFT, WM_LBUTTONDOWN, true, IDC_SIZEWE, 1, false},
      {"caption", HTCAPTION, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"system menu", HTSYSMENU, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"close box", HTCLOSE, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"minimise box", HTMINBUTTON, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"maximise box", HTMAXBUTTON, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"border of no sizing", HTBORDER, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"nowhere", HTNOWHERE, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"transparent", HTTRANSPARENT, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"no input, a move", HTERROR, WM_MOUSEMOVE, true, IDC_ARROW, 1, false},
      {"no input, a left press", HTERROR, WM_LBUTTONDOWN, true, IDC_ARROW, 1, true},
      {"no input, a right press", HTERROR, WM_RBUTTONDOWN, true, IDC_ARROW, 1, true},
      {"no input, a middle press", HTERROR, WM_MBUTTONDOWN, true, IDC_ARROW, 1, true},
      {"no input, a press on the frame", HTERROR, WM_NCLBUTTONDOWN, true, IDC_ARROW, 1, true},
      {"no input, a release", HTERROR, WM_LBUTTONUP, true, IDC_ARROW, 1, false},
  };
  const HWND withCursor = MakeWithCursor(WS_POPUP | WS_THICKFRAME | WS_CAPTION);
  const HWND without = Make(WS_POPUP | WS_THICKFRAME | WS_CAPTION);
  ASSERT_NE(withCursor, 0u);
  ASSERT_NE(without, 0u);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const HWND window = c.classHasCursor ? withCursor : without;
    SetCursor(untouched_);
    const size_t bells = desktop.Display().Bells().size();
    EXPECT_EQ(SendMessage(window, WM_SETCURSOR, WPARAM(window), Where(c.hit, c.pointer)), c.answer);
    const HCURSOR expected = c.shows == kNone          ? untouched_
                             : c.shows == kClassCursor ? classCursor_
                                                       : LoadCursor(nullptr, c.shows);
    EXPECT_EQ(desktop.Display().Cursor(), expected);
    const std::vector<uint32_t> rung = desktop.Display().Bells();
    EXPECT_EQ(rung.size(), bells + (c.bell ? 1 : 0));
    if (c.bell && rung.size() == bells + 1) {
      EXPECT_EQ(rung.back(), 0u) << "the plain bell";
    }
  }
}

// A child window's parent is asked first (about the child), and a parent
// that answers nonzero decides; a parent that leaves it to its default
// procedure decides nothing for the child, which then shows its own.
// Owned pop-ups have no parent to ask.
TEST_F(DefaultSetCursorTest, ChildWindowsAskTheirParentsFirst) {
  TestDesktop desktop(32, 32);
  const HWND top = Make(WS_POPUP);
  const HWND middle = Make(WS_CHILD, top);
  const HWND child = MakeWithCursor(WS_CHILD, middle);
  const HWND owned = MakeWithCursor(WS_POPUP, top);
  ASSERT_TRUE(top && middle && child && owned);
  const LPARAM overClient = Where(HTCLIENT, WM_MOUSEMOVE);
  const auto asked = [&]() {
    std::vector<std::pair<HWND, WPARAM>> out;
    for (const window_test::Seen &s : log().All())
      if (s.message == WM_SETCURSOR) {
        EXPECT_EQ(s.lParam, overClient);
        out.emplace_back(s.hwnd, s.wParam);
      }
    return out;
  };
  using Asked = std::vector<std::pair<HWND, WPARAM>>;

  // Nobody takes it: every window up the chain is asked about the child,
  // outermost last, and the child shows its class cursor.
  SetCursor(untouched_);
  log().Clear();
  EXPECT_EQ(SendMessage(child, WM_SETCURSOR, WPARAM(child), overClient), 1);
  EXPECT_EQ(desktop.Display().Cursor(), classCursor_);
  EXPECT_EQ(asked(), (Asked{{child, child}, {middle, child}, {top, child}}));

  // The outermost window takes it: nothing below it sets a cursor.
  reaction() = [top](HWND h, UINT m, WPARAM, LPARAM, LRESULT *answer) {
    if (h != top || m != WM_SETCURSOR) return false;
    *answer = 1;
    return true;
  };
  SetCursor(untouched_);
  log().Clear();
  EXPECT_EQ(SendMessage(child, WM_SETCURSOR, WPARAM(child), overClient), 1);
  EXPECT_EQ(desktop.Display().Cursor(), untouched_);
  EXPECT_EQ(asked(), (Asked{{child, child}, {middle, child}, {top, child}}));

  // An owned pop-up does not ask its owner.
  SetCursor(untouched_);
  log().Clear();
  EXPECT_EQ(SendMessage(owned, WM_SETCURSOR, WPARAM(owned), overClient), 1);
  EXPECT_EQ(desktop.Display().Cursor(), classCursor_);
  EXPECT_EQ(asked(), (Asked{{owned, owned}}));
}

// A question about another window, or about a stale one, sets nothing;
// and a class cursor that was destroyed is not shown.
TEST_F(DefaultSetCursorTest, SetsNothingForOtherWindowsOrCursorsThatAreGone) {
  TestDesktop desktop(32, 32);
  const HWND a = Make(WS_POPUP);
  const HWND b = Make(WS_POPUP);
  SetCursor(untouched_);
  EXPECT_EQ(DefWindowProcA(a, WM_SETCURSOR, WPARAM(b), Where(HTCAPTION, WM_MOUSEMOVE)), 0);
  EXPECT_EQ(DefWindowProcA(0xDEAD, WM_SETCURSOR, 0xDEAD, Where(HTCAPTION, WM_MOUSEMOVE)), 0);
  EXPECT_EQ(DefWindowProcA(0, WM_SETCURSOR, 0, Where(HTERROR, WM_LBUTTONDOWN)), 0);
  EXPECT_EQ(desktop.Display().Cursor(), untouched_);
  EXPECT_TRUE(desktop.Display().Bells().empty());

  const uint8_t andPlane[2] = {0x00, 0x00}, xorPlane[2] = {0x80, 0x00};
  const HCURSOR gone = CreateCursor(nullptr, 0, 0, 1, 1, andPlane, xorPlane);
  ASSERT_NE(gone, 0u);
  constexpr const char *kGoneClass = "ZRTestGoneCursor";
  WNDCLASSEXA wc{0, RecordingProc, 0, nullptr, 0, 0, gone, kGoneClass};
  ASSERT_NE(RegisterClassExA(&wc), 0);
  const HWND w = CreateWindowExA(0, kGoneClass, "gone", WS_POPUP, 0, 0, 10, 10, 0, 0, nullptr, nullptr);
  ASSERT_NE(w, 0u);
  EXPECT_TRUE(DestroyCursor(gone));
  EXPECT_EQ(SendMessage(w, WM_SETCURSOR, WPARAM(w), Where(HTCLIENT, WM_MOUSEMOVE)), 0);
  EXPECT_EQ(desktop.Display().Cursor(), untouched_);
  EXPECT_TRUE(DestroyWindow(w));
  EXPECT_TRUE(UnregisterClassA(kGoneClass, nullptr));
}

// The pointer moving over a sizing window, as the display reports it: each
// place shows its cursor, and a press on the window once it is disabled
// rings the bell.
TEST_F(DefaultSetCursorTest, ThePointersPathShowsEachPlacesCursor) {
  TestDesktop desktop(100, 100);
  const HWND w = MakeWithCursor(WS_POPUP | WS_CAPTION | WS_THICKFRAME);
  ASSERT_NE(w, 0u);
  ASSERT_TRUE(SetWindowPos(w, HWND_TOP, 10, 10, 50, 50, SWP_SHOWWINDOW));
  desktop.PumpUntilIdle();
  constexpr uintptr_t kClassCursor = 1;
  const struct {
    const char *what;
    int x, y;
    uintptr_t shows;  // an IDC_ id or kClassCursor
  } path[] = {
      {"client area", 35, 45, kClassCursor},      {"left side", 10, 45, IDC_SIZEWE},
      {"right side", 59, 45, IDC_SIZEWE},         {"bottom side", 35, 59, IDC_SIZENS},
      {"top left corner", 10, 10, IDC_SIZENWSE},  {"bottom right corner", 59, 59, IDC_SIZENWSE},
      {"top right corner", 59, 10, IDC_SIZENESW}, {"caption", 30, 20, IDC_ARROW},
  };
  for (const auto &p : path) {
    SCOPED_TRACE(p.what);
    desktop.MovePointer(p.x, p.y);
    desktop.PumpUntilIdle();
    EXPECT_EQ(desktop.Display().Cursor(), p.shows == kClassCursor ? classCursor_ : LoadCursor(nullptr, p.shows));
  }

  EnableWindow(w, false);
  desktop.MovePointer(35, 45);
  desktop.PumpUntilIdle();
  EXPECT_EQ(desktop.Display().Cursor(), LoadCursor(nullptr, IDC_ARROW)) << "a disabled window shows the arrow";
  const size_t bells = desktop.Display().Bells().size();
  desktop.Button(InputEvent::kLeft, true);
  desktop.Button(InputEvent::kLeft, false);
  desktop.PumpUntilIdle();
  EXPECT_EQ(desktop.Display().Bells().size(), bells + 1) << "one bell for the press, none for the release";
}
}  // namespace window_cursor_test
