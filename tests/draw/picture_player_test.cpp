// Playing recorded pictures: a scene recorded and played at its own frame
// draws exactly what the calls draw directly; pictures written with the
// builder played at half, double and uneven scale against pictures drawn
// by hand; and the player's edge cases (pen start, scaled offsets, records
// that are skipped or end playback, damaged and self-drawing pictures).
#include "draw/pictures/picture_player.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "draw/images/image_entries.h"
#include "fixtures/picture_builder.h"
#include "tests/draw/screen_shapes_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/draw_port.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/pens.h"

namespace picture_player_test {

using screen_shapes_fixture::kBlack;
using screen_shapes_fixture::kInkLegend;
using screen_shapes_fixture::kWhite;

class PicturePlayerTest : public screen_shapes_fixture::ScreenShapesTest {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ScreenShapesTest::SetUp();
    window_ = MakePort(screen_shapes_fixture::kPlace);
    FillDevice(0, 0, 40, 30, kWhite);
  }
  void TearDown() override {
    for (ImageID image : images_) (void)IRelease(image);
    ScreenShapesTest::TearDown();
  }

  // A picture of the frame around the builder's bytes (the table owns a
  // copy of them).
  ImageID FromBytes(const Bytes &bytes, const Rect &frame, int32 flags = 0) {
    UHandle h = AZNewHandle(int32(bytes.size()));
    EXPECT_NE(h, nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    ImageID image = 0;
    EXPECT_EQ(ICreatePict(window_, &frame, 0, h, kImageAZPict | flags, &image), kErrNone);
    images_.push_back(image);
    return image;
  }
  ImageID Recorded(const Rect &frame, const std::function<void()> &calls) {
    ImageID image = 0;
    EXPECT_EQ(ICreatePict(window_, &frame, 0, nullptr, 0, &image), kErrNone);
    images_.push_back(image);
    ImagePortSave save{};
    IOpen(image, &save);
    calls();
    (void)IClose(image, &save);
    return image;
  }
  void Play(ImageID picture, const Rect &to) { (void)IDraw(picture, nullptr, &to, kBlack, kWhite, kBlack, kWhite); }

  WindHandle window_ = 0;
  std::vector<ImageID> images_;
};

// Every drawing call that records, drawn directly and then recorded and
// played back into the same place at the picture's own frame.
TEST_F(PicturePlayerTest, ARecordedSceneAtItsOwnFrameDrawsWhatTheCallsDraw) {
  const Rect frame = Engine(Rect{0, 0, 30, 40});
  const int16 top = frame.top, left = frame.left;
  const auto scene = [&] {
    PenState state{};
    state.foreColor = 0x0000FF;
    state.size = 2;
    const int32 pen = DNewPen(-1, kPenFore | kPenSize, &state);
    DSelectPen(pen, kBlack, kWhite);
    DMoveTo(left + 1, top + 1);
    DLineTo(left + 12, top + 6);
    DLine(3, 7);
    DMove(2, -4);
    DSetPixel(left + 30, top + 2);
    DSelectNormPen(0xFF0000, kBlack);
    const Rect a{int16(top + 10), int16(left + 2), int16(top + 16), int16(left + 12)};
    DFrameRect(&a);
    const Rect b{int16(top + 18), int16(left + 2), int16(top + 28), int16(left + 14)};
    DPaintOval(&b);
    const Rect c{int16(top + 2), int16(left + 20), int16(top + 12), int16(left + 36)};
    DPaintRoundRect(&c, 4, 4);
    const Rect d{int16(top + 14), int16(left + 20), int16(top + 28), int16(left + 36)};
    DFrameArc(&d, 0, 90);
    DPaintArc(&d, 180, 45);
    const Point poly[4] = {{int16(top + 20), int16(left + 16)},
                           {int16(top + 27), int16(left + 19)},
                           {int16(top + 24), int16(left + 25)},
                           {int16(top + 20), int16(left + 16)}};
    DPaintPoly(poly, 3, 1);
    DPolyLine(poly, 3);
    DMHLineTo(left + 38, top + 29, 1);
    const Rect e{int16(top + 6), int16(left + 14), int16(top + 9), int16(left + 18)};
    DGrayOutRect(&e, 0x00FF00);
    (void)DDestroyPen(pen);
  };
  scene();
  const std::vector<uint32_t> direct = draw_fixture::ReadPixels(0, 0, 40, 30);
  FillDevice(0, 0, 40, 30, kWhite);
  DSelectNormPen(0, 0);
  const ImageID picture = Recorded(frame, scene);
  Play(picture, frame);
  EXPECT_EQ(draw_fixture::ReadPixels(0, 0, 40, 30), direct);
}

// A 16 x 8 frame holding a painted rect, a frame and a line, played at
// half, double and uneven scale. Each expected picture is the records'
// coordinates mapped by hand: h' = R.left + width(R) x (h - S.left) /
// width(S), likewise v, rounded down.
TEST_F(PicturePlayerTest, PlaybackAtHalfDoubleAndUnevenScale) {
  const Rect frame{0, 0, 8, 16};
  const Bytes bytes = PictureBuilder()
                          .PaintRect(0, 0, 4, 8)  // left half of the top half
                          .Record(9, PictFields().Rect(4, 8, 8, 16))
                          .Build();
  struct Case {
    const char *what;
    Rect to;  // device coordinates
    int width, height;
    const char *expected;
  };
  const Case cases[] = {
      {"half: paint {0,0,2,4}, frame {2,4,4,8}", Rect{0, 0, 4, 8}, 8, 4,
       "####....\n"
       "####....\n"
       "....####\n"
       "....####\n"},
      {"double: paint {0,0,8,16} shown in part, frame {8,16,16,32}", Rect{0, 0, 16, 32}, 20, 10,
       "################....\n"
       "################....\n"
       "################....\n"
       "################....\n"
       "################....\n"
       "################....\n"
       "################....\n"
       "################....\n"
       "................####\n"
       "................#...\n"},
      {"uneven: width x 1/2, height x 2, from (1, 2)", Rect{2, 1, 18, 9}, 10, 12,
       "..........\n"
       "..........\n"
       ".####.....\n"
       ".####.....\n"
       ".####.....\n"
       ".####.....\n"
       ".####.....\n"
       ".####.....\n"
       ".####.....\n"
       ".####.....\n"
       ".....####.\n"
       ".....#..#.\n"},
  };
  const ImageID picture = FromBytes(bytes, frame);
  for (const Case &c : cases) {
    FillDevice(0, 0, 40, 30, kWhite);
    Play(picture, Engine(c.to));
    EXPECT_TRUE(Matches(c.what, c.width, c.height, kInkLegend, c.expected));
  }
}

// A resolution record scales the source frame by new / old in both
// directions until the restore record puts it back; an origin record
// moves the window's origin.
TEST_F(PicturePlayerTest, ResolutionRecordsScaleTheFrameUntilRestored) {
  ASSERT_EQ(DSetResolution(72, 72), kErrNone);
  const Rect frame{0, 0, 8, 8};
  // At 144 dpi the frame doubles: {0,0,16,16} maps to the 8 x 8
  // destination, so the painted rect {0,0,8,8} covers its top-left
  // quarter. After the restore the framed rect {0,0,8,8} covers it whole.
  const Bytes bytes = PictureBuilder()
                          .Record(37, PictFields().I32(144).I32(144))
                          .PaintRect(0, 0, 8, 8)
                          .Record(38, PictFields())
                          .Record(9, PictFields().Rect(0, 0, 8, 8))
                          .Build();
  Play(FromBytes(bytes, frame), Engine(Rect{0, 0, 8, 8}));
  EXPECT_TRUE(Matches("doubled frame, then restored", 9, 9, kInkLegend,
                      "########.\n"
                      "####...#.\n"
                      "####...#.\n"
                      "####...#.\n"
                      "#......#.\n"
                      "#......#.\n"
                      "#......#.\n"
                      "########.\n"
                      ".........\n"));
  int32 h = 0, v = 0;
  DGetResolution(&h, &v, 0);
  EXPECT_EQ(h, 72) << "the restore record put the resolution back";
}

// A red pen tool of a solid pattern with the style and size given.
PictPenToolFields RedPen(int32_t style, int16_t size) {
  return PictPenToolFields{0xFF0000, 0xFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, size, 0, style, 0};
}

// The player's edge cases, each a picture of a 10 x 10 frame played at
// its own place.
TEST_F(PicturePlayerTest, EdgeCases) {
  const Rect frame{0, 0, 10, 10};
  // A live image for records whose other image is not.
  ImageID live = 0;
  ASSERT_EQ(ICreatePixmap(window_, &frame, 32, &live, 0), kErrNone);
  images_.push_back(live);
  struct Case {
    const char *what;
    Bytes bytes;
    const char *expected;  // 10 x 4 device pixels
    const char *message;   // in the debug output, or null
  };
  const Case cases[] = {
      {"a line with no pen record starts at the destination's top-left in the black normal pen",
       PictureBuilder().LineTo(5, 0).Build(),
       "######....\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"records 23 and 45 are skipped",
       PictureBuilder().Record(23, Bytes{}).Record(45, Bytes{}).PaintRect(0, 0, 1, 3).Build(),
       "###.......\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"record 0 ends playback", PictureBuilder().Record(0, Bytes{}).PaintRect(0, 0, 1, 3).Build(),
       "..........\n"
       "..........\n"
       "..........\n"
       "..........\n",
       "IDrawPicture: invalid opcode"},
      {"opcode 49 ends playback",
       PictureBuilder().PaintRect(0, 0, 1, 2).Record(49, Bytes{}).PaintRect(1, 0, 2, 2).Build(),
       "##........\n"
       "..........\n"
       "..........\n"
       "..........\n",
       "IDrawPicture: invalid opcode"},
      {"a record claiming more data than the picture holds is not played",
       PictureBuilder().PaintRect(0, 0, 1, 2).RecordClaiming(10, 100, PictFields().Rect(1, 0, 2, 2).bytes()).Build(),
       "##........\n"
       "..........\n"
       "..........\n"
       "..........\n",
       "opcode's datasize larger than the picture's data"},
      {"an inverted rect draws nothing and playback goes on",
       PictureBuilder().Record(10, PictFields().Rect(3, 3, 1, 1)).PaintRect(2, 0, 3, 2).Build(),
       "..........\n"
       "..........\n"
       "##........\n"
       "..........\n",
       "IDrawPicture: empty or invalid rect bounds"},
      {"a pen tool reference outside the slots is skipped",
       PictureBuilder().SelectPen(5, 0, 0xFFFFFF).LineTo(4, 0).Build(),
       "#####.....\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"a region record of a picture from outside names no handle to follow",
       PictureBuilder().Record(27, PictFields().I32(0x12345678)).PaintRect(0, 0, 1, 1).Build(),
       "#.........\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"a text record of a picture from outside is skipped",
       PictureBuilder().Record(19, PictFields().I32(0x12345678)).PaintRect(0, 0, 1, 1).Build(),
       "#.........\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"an image record naming no live entry is skipped",
       PictureBuilder()
           .Record(20, PictFields().I32(4000).Rect(0, 0, 0, 0).Rect(0, 0, 4, 4).I32(0).I32(0).I32(0).I32(0))
           .PaintRect(0, 0, 1, 1)
           .Build(),
       "#.........\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"a masked image record whose mask names no live entry is skipped",
       PictureBuilder()
           .Record(39, PictFields().I32(live).Rect(0, 0, 0, 0).Rect(0, 0, 4, 4).I32(0).I32(0).I32(0).I32(0).I32(4000))
           .PaintRect(0, 0, 1, 1)
           .Build(),
       "#.........\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"a fade of a rect far past the destination fades the destination",
       PictureBuilder().Record(43, PictFields().Rect(-30000, -30000, 30000, 30000).I32(0).F32(0)).Build(),
       "##########\n"
       "##########\n"
       "##########\n"
       "##########\n",
       nullptr},
      {"a pen tool of a line style past 4 makes no pen, and choosing it is skipped",
       PictureBuilder().PenTool(RedPen(9, 1)).SelectPen(0, 0, 0xFFFFFF).LineTo(4, 0).Build(),
       "#####.....\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"a pen tool of a negative size makes no pen, and choosing it is skipped",
       PictureBuilder().PenTool(RedPen(0, -3)).SelectPen(0, 0, 0xFFFFFF).LineTo(4, 0).Build(),
       "#####.....\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
      {"a pen-state record giving a pen a line style past 4 is skipped",
       PictureBuilder().Record(3, PictFields().I32(-1).I32(kPenStyle).I32(12)).LineTo(4, 0).Build(),
       "#####.....\n"
       "..........\n"
       "..........\n"
       "..........\n",
       nullptr},
  };
  for (const Case &c : cases) {
    FillDevice(0, 0, 40, 30, kWhite);
    DSelectNormPen(0, 0);
    const ImageID picture = FromBytes(c.bytes, frame);
    const std::string log = CaptureDebugOutput([&] { Play(picture, Engine(Rect{0, 0, 10, 10})); });
    EXPECT_TRUE(Matches(c.what, 10, 4, kInkLegend, c.expected));
    if (c.message) {
      EXPECT_NE(log.find(c.message), std::string::npos) << c.what << ": " << log;
    }
  }
}

// A port just opened has no current pen: a record choosing the current
// pen is skipped there, and the line after it starts in the black normal
// pen.
TEST_F(PicturePlayerTest, ChoosingTheCurrentPenWhereThereIsNoneIsSkipped) {
  const Rect frame{0, 0, 10, 10};
  const ImageID picture = FromBytes(PictureBuilder().SelectPen(-1, 0, 0xFFFFFF).LineTo(4, 0).Build(), frame);
  DForgetCurPen();
  Play(picture, Engine(frame));
  EXPECT_TRUE(Matches("no current pen", 6, 2, kInkLegend,
                      "#####.\n"
                      "......\n"));
}

// Pen records name pens by their index in direct-tools pictures (records
// 2 and 3) and always in record 41. A record naming the normal pen, a
// freed entry of the pen table, no pen or an index past the table is
// skipped, and playing goes on: the line after it is drawn in the black
// normal pen and the freed entry keeps its state. A pen in use is chosen
// (records 2 and 41) or changed (3).
TEST_F(PicturePlayerTest, PenRecordsNamingNoPenInUseAreSkipped) {
  constexpr uint32_t kRed = screen_shapes_fixture::kRed, kBlue = screen_shapes_fixture::kBlue;
  const Rect frame{0, 0, 10, 10};
  PenState blue{};
  blue.foreColor = kBlue;
  const int32 live = DNewPen(-1, kPenFore, &blue);
  ASSERT_GT(live, kNormalPenCopy);
  const int32 freed = DNewPen(-1, kPenFore, &blue);
  ASSERT_GT(freed, live);
  (void)DDestroyPen(freed);
  // Each record's data, field by field: record 2 {pen, black-and-white
  // fore, back}; records 3 and 41 {pen, mask 0x08 (the fore colour), the
  // fore colour red}.
  const auto penRecord = [](uint16_t opcode, int32_t pen) {
    if (opcode == 2) return PictureBuilder().Record(2, PictFields().I32(pen).I32(0x000000).I32(0xFFFFFF));
    return PictureBuilder().Record(opcode, PictFields().I32(pen).I32(0x08).I32(0xFF0000));
  };
  const text_picture::Legend legend{{'.', kWhite}, {'#', kBlack}, {'R', kRed}, {'B', kBlue}};
  struct Case {
    const char *what;
    uint16_t opcode;
    int32_t pen;
    const char *expected;  // 6 x 2 device pixels
    uint32_t liveAfter;    // the fore colour of the pen in use, blue before
  };
  const Case cases[] = {
      {"record 41 naming a freed pen", 41, freed, "#####.\n......\n", kBlue},
      {"record 41 naming the normal pen", 41, kNormalPen, "#####.\n......\n", kBlue},
      {"record 41 naming no pen", 41, 0, "#####.\n......\n", kBlue},
      {"record 41 naming an index past the table", 41, 30000, "#####.\n......\n", kBlue},
      {"record 2 naming a freed pen", 2, freed, "#####.\n......\n", kBlue},
      {"record 2 naming the normal pen", 2, kNormalPen, "#####.\n......\n", kBlue},
      {"record 3 naming a freed pen", 3, freed, "#####.\n......\n", kBlue},
      {"record 3 naming the normal pen", 3, kNormalPen, "#####.\n......\n", kBlue},
      {"record 41 naming a pen in use chooses it in the record's colour", 41, live, "RRRRR.\n......\n", kRed},
      {"record 2 naming a pen in use chooses it", 2, live, "BBBBB.\n......\n", kBlue},
      {"record 3 naming a pen in use changes it without choosing it", 3, live, "#####.\n......\n", kRed},
  };
  for (const Case &c : cases) {
    ASSERT_EQ(DSetPenState(live, kPenFore, &blue), kErrNone);
    FillDevice(0, 0, 40, 30, kWhite);
    DSelectNormPen(0, 0);
    const ImageID picture = FromBytes(penRecord(c.opcode, c.pen).LineTo(4, 0).Build(), frame, kPictDirectTools);
    Play(picture, Engine(frame));
    EXPECT_TRUE(Matches(c.what, 6, 2, legend, c.expected));
    PenState state{};
    ASSERT_EQ(DGetPenState(freed, kPenFore, &state), kErrNone);
    EXPECT_EQ(state.foreColor, kBlue) << c.what << ": the freed entry was changed";
    ASSERT_EQ(DGetPenState(live, kPenFore, &state), kErrNone);
    EXPECT_EQ(state.foreColor, c.liveAfter) << c.what << ": the pen in use";
  }
  (void)DDestroyPen(live);
}

// DLine (0, 5) at half scale spans the rect {0, 0, 5, 0} mapped: from a
// frame whose top is 0 it becomes 2 high, from a frame whose top is -1 it
// is 3 (its corners round down separately). The port's lines draw their
// end pixel.
TEST_F(PicturePlayerTest, AScaledOffsetDependsOnTheFramesPosition) {
  struct Case {
    Rect frame;
    const char *expected;
  };
  const Case cases[] = {
      {Rect{0, 0, 10, 10},
       "#....\n"
       "#....\n"
       "#....\n"
       ".....\n"},
      {Rect{-1, 0, 9, 10},
       "#....\n"
       "#....\n"
       "#....\n"
       "#....\n"},
  };
  for (const Case &c : cases) {
    FillDevice(0, 0, 40, 30, kWhite);
    DSelectNormPen(0, 0);
    const Bytes bytes = PictureBuilder().MoveTo(c.frame.left, c.frame.top).Record(7, PictFields().Pt(5, 0)).Build();
    Play(FromBytes(bytes, c.frame), Engine(Rect{0, 0, 5, 5}));
    EXPECT_TRUE(Matches("scaled offset", 5, 4, kInkLegend, c.expected));
  }
}

// An image record drawing the picture `image` into the rect
// {v, h, v + 10, h + 10} of a 10 x 10 frame: shifted by (v, h).
PictFields DrawAt(ImageID image, int16 v, int16 h) {
  return PictFields().I32(image).Rect(0, 0, 0, 0).Rect(v, h, int16(v + 10), int16(h + 10)).I32(0).I32(0).I32(0).I32(0);
}

// The entries the next n pictures made will take, in order.
std::vector<ImageID> NextEntries(int n) {
  std::vector<ImageID> entries;
  for (int i = 0; i < n; ++i) entries.push_back(ImageID(IAllocImageSlot()));
  for (int i = n - 1; i >= 0; --i) IFreeImageSlot(entries[size_t(i)]);
  return entries;
}

// A picture drawn from inside itself, directly or through another picture,
// draws nothing there; the rest of each picture draws. Every picture has a
// 10 x 10 frame and paints one pixel; the rows show the first 8 x 2 device
// pixels after playing the first picture at {0, 0, 10, 10}.
TEST_F(PicturePlayerTest, APictureIsNotPlayedInsideItself) {
  struct Case {
    const char *what;
    // The pictures' bytes, given the entries they take.
    std::function<std::vector<Bytes>(const std::vector<ImageID> &)> pictures;
    bool shareOneHandle;  // the pictures are entries borrowing the first one's handle
    const char *expected;
  };
  const Case cases[] = {
      {"three records drawing the picture itself draw nothing",
       [](const std::vector<ImageID> &id) {
         return std::vector<Bytes>{PictureBuilder()
                                       .PaintRect(0, 0, 1, 1)
                                       .Record(20, DrawAt(id[0], 0, 2))
                                       .Record(20, DrawAt(id[0], 1, 3))
                                       .Record(20, DrawAt(id[0], 0, 4))
                                       .Build()};
       },
       false,
       "#.......\n"
       "........\n"},
      {"two pictures drawing each other: each is played once",
       [](const std::vector<ImageID> &id) {
         return std::vector<Bytes>{PictureBuilder().PaintRect(0, 0, 1, 1).Record(20, DrawAt(id[1], 0, 2)).Build(),
                                   PictureBuilder()
                                       .PaintRect(1, 0, 2, 1)
                                       .Record(20, DrawAt(id[0], 0, 2))
                                       .Record(20, DrawAt(id[1], 0, 4))
                                       .Build()};
       },
       false,
       "#.......\n"
       "..#.....\n"},
      {"two entries of one handle are one picture",
       [](const std::vector<ImageID> &id) {
         return std::vector<Bytes>{PictureBuilder().PaintRect(0, 0, 1, 1).Record(20, DrawAt(id[1], 1, 2)).Build()};
       },
       true,
       "#.......\n"
       "........\n"},
  };
  const Rect frame{0, 0, 10, 10};
  for (const Case &c : cases) {
    FillDevice(0, 0, 40, 30, kWhite);
    DSelectNormPen(0, 0);
    const std::vector<ImageID> next = NextEntries(2);
    const std::vector<Bytes> pictures = c.pictures(next);
    std::vector<ImageID> made;
    UHandle shared = nullptr;
    if (c.shareOneHandle) {
      ASSERT_EQ(DSNewHandleFromPtr(pictures[0].data(), &shared, int32(pictures[0].size())), kErrNone);
      for (int i = 0; i < 2; ++i) {
        ImageID image = 0;
        ASSERT_EQ(ICreatePict(window_, &frame, 0, shared, kImageBorrowed, &image), kErrNone);
        images_.push_back(image);
        made.push_back(image);
      }
    } else {
      for (const Bytes &bytes : pictures) made.push_back(FromBytes(bytes, frame));
    }
    for (size_t i = 0; i < made.size(); ++i) ASSERT_EQ(made[i], next[i]) << c.what;
    Play(made[0], Engine(frame));
    EXPECT_TRUE(Matches(c.what, 8, 2, kInkLegend, c.expected));
    if (shared) {
      for (ImageID image : made) EXPECT_EQ(IRelease(image), kErrNone);
      images_.resize(images_.size() - made.size());
      (void)DSDisposeHandle(shared);
    }
  }
}

// A chain of 20 pictures, each painting its own column and drawing the
// next one over itself: the first kPictMaxNesting (16) are played, the
// deeper ones draw nothing.
TEST_F(PicturePlayerTest, NestedPicturesStopAtTheNestingBound) {
  const Rect frame{0, 0, 2, 20};
  ImageID next = 0;
  for (int16 column = 19; column >= 0; --column) {
    PictureBuilder picture;
    picture.PaintRect(0, column, 1, int16(column + 1));
    if (next) picture.Record(20, PictFields().I32(next).Rect(0, 0, 0, 0).Rect(0, 0, 2, 20).I32(0).I32(0).I32(0).I32(0));
    next = FromBytes(picture.Build(), frame);
  }
  Play(next, Engine(frame));
  EXPECT_TRUE(Matches("sixteen levels", 20, 2, kInkLegend,
                      "################....\n"
                      "....................\n"));
}

}  // namespace picture_player_test
