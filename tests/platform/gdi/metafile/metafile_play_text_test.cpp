// Text records played in "ZrTest", the hand-made bitmap face whose glyphs
// are known (tests/support/fonts/ZrTest.bdf): A, i and W, advances 6, 2
// and 6, capitals seven rows on the baseline of a 10-pixel cell (ascent
// 8). The font's height scales with the mapping, but a bitmap face is
// drawn at its one strike, so at twice the frame only the places double.
#include <functional>
#include <string>

#include "platform/fonts.h"
#include "tests/platform/gdi/metafile/metafile_play_kit.h"
#include "tests/support/emf_writer.h"
#include "tests/support/test_fonts.h"

namespace metafile_play_text_test {
using namespace platform;
using gdi_test_kit::Canvas;
using metafile_play_kit::kBlueRef;
using metafile_play_kit::PlayBytes;
using metafile_play_kit::Shows;
namespace ew = emf_writer;

constexpr uint32_t kBaseline = 24, kRight = 2, kBottom = 8, kCenter = 6;

class MetafilePlayTextTest : public gdi_test_kit::GdiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zrtest::PinTestFonts());
    GdiTest::SetUp();
  }
};

// "AiW" with its cell's top-left corner at (1, 1).
constexpr const char *kAiW = R"(
    ........................
    ........................
    ...#...#.#...#..........
    ..#.#....#...#..........
    .#...#.#.#...#..........
    .#...#.#.#.#.#..........
    .#####.#.#.#.#..........
    .#...#.#.##.##..........
    .#...#.#.#...#..........
    ........................
    ........................
    ........................
)";

TEST_F(MetafilePlayTextTest, TextIsPlacedByItsAlignmentAndAdvances) {
  const struct {
    const char *name;
    std::function<void(ew::EmfWriter &)> draw;
    const char *once;
    const char *twice;  // played into twice the rectangle, on the same canvas
  } cases[] = {
      {"wide text at its cell's corner",
       [](ew::EmfWriter &w) {
         w.TextOutW({1, 1}, u"AiW");
       },
       kAiW,
       R"(
          ........................
          ........................
          ........................
          ....#...#.#...#.........
          ...#.#....#...#.........
          ..#...#.#.#...#.........
          ..#...#.#.#.#.#.........
          ..#####.#.#.#.#.........
          ..#...#.#.##.##.........
          ..#...#.#.#...#.........
          ........................
          ........................
       )"},
      {"bytes of a code page",
       [](ew::EmfWriter &w) {
         w.TextOutA({1, 1}, "AiW");
       },
       kAiW, nullptr},
      {"on the baseline",
       [](ew::EmfWriter &w) {
         w.Value(ew::kSetTextAlign, kBaseline).TextOutW({1, 9}, u"AiW");
       },
       kAiW, nullptr},
      {"right and bottom",
       [](ew::EmfWriter &w) {
         w.Value(ew::kSetTextAlign, kRight | kBottom).TextOutW({15, 11}, u"AiW");
       },
       kAiW, nullptr},
      {"centred",
       [](ew::EmfWriter &w) {
         w.Value(ew::kSetTextAlign, kCenter).TextOutA({8, 1}, "AiW");
       },
       kAiW, nullptr},
      {"advances given",
       [](ew::EmfWriter &w) {
         w.TextOutW({1, 1}, u"AiW", 0, {0, 0, 0, 0}, {7, 3, 6});
       },
       R"(
          ........................
          ........................
          ...#....#..#...#........
          ..#.#......#...#........
          .#...#..#..#...#........
          .#...#..#..#.#.#........
          .#####..#..#.#.#........
          .#...#..#..##.##........
          .#...#..#..#...#........
          ........................
          ........................
          ........................
       )",
       R"(
          ........................
          ........................
          ........................
          ....#...........#.....#.
          ...#.#................#.
          ..#...#.........#.....#.
          ..#...#.........#.....#.
          ..#####.........#.....#.
          ..#...#.........#.....##
          ..#...#.........#.....#.
          ........................
          ........................
       )"},
      {"an opaque rectangle that clips",
       [](ew::EmfWriter &w) {
         w.Value(ew::kSetBkColor, kBlueRef).TextOutA({1, 1}, "AiW", ETO_OPAQUE | ETO_CLIPPED, {0, 1, 8, 10});
       },
       R"(
          ........................
          bbbbbbbb................
          bbb#bbb#................
          bb#b#bbb................
          b#bbb#b#................
          b#bbb#b#................
          b#####b#................
          b#bbb#b#................
          b#bbb#b#................
          bbbbbbbb................
          ........................
          ........................
       )",
       nullptr},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const int fonts = GdiLiveObjects(OBJ_FONT);
    ew::EmfWriter w = ew::EmfWriter::ForPixels(24, 12);
    w.CreateFont(1, 10, FW_NORMAL, u"ZrTest").SelectObject(1).Value(ew::kSetBkMode, TRANSPARENT);
    c.draw(w);
    const std::vector<uint8_t> bytes = w.Finish();
    Canvas once(24, 12);
    ASSERT_TRUE(PlayBytes(bytes, once.dc(), RECT{0, 0, 24, 12}));
    EXPECT_TRUE(Shows(c.name, once, c.once));
    if (c.twice) {
      Canvas twice(24, 12);
      ASSERT_TRUE(PlayBytes(bytes, twice.dc(), RECT{0, 0, 48, 24}));
      EXPECT_TRUE(Shows(c.name, twice, c.twice));
    }
    EXPECT_EQ(GdiLiveObjects(OBJ_FONT), fonts) << "the metafile's font is deleted";
  }
}

TEST_F(MetafilePlayTextTest, TextOfGlyphIndicesIsPassedOver) {
  constexpr uint32_t kGlyphIndices = 0x10;
  ew::EmfWriter w = ew::EmfWriter::ForPixels(24, 12);
  w.CreateFont(1, 10, FW_NORMAL, u"ZrTest").SelectObject(1);
  w.TextOutW({1, 1}, u"\x24\x4C\x5A", kGlyphIndices);
  w.TextOutW({1, 1}, u"AiW");
  Canvas canvas(24, 12);
  ASSERT_TRUE(PlayBytes(w.Finish(), canvas.dc(), RECT{0, 0, 24, 12}));
  EXPECT_TRUE(Shows("indices", canvas, kAiW));
}

// Advances that take one character's place from the far left of the
// reach to its far right at twice the frame: the step between them is
// one more than an int holds. It is held at the largest, and the target
// refuses a text that long, which the playback reports.
TEST_F(MetafilePlayTextTest, AdvancesAcrossTheWholeReachAreRefused) {
  ew::EmfWriter w = ew::EmfWriter::ForPixels(24, 12);
  w.CreateFont(1, 10, FW_NORMAL, u"ZrTest").SelectObject(1).Value(ew::kSetBkMode, TRANSPARENT);
  w.TextOutW({1, 1}, u"AiW", 0, {0, 0, 0, 0}, {-0x20000001, 0x40000002, 6});
  Canvas wide(24, 12);
  const bool played = PlayBytes(w.Finish(), wide.dc(), RECT{0, 0, 48, 24});
  EXPECT_FALSE(played);
}
}  // namespace metafile_play_text_test
