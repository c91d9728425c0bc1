// The control images by index after a start of the engine, whose own
// resource file holds the panel pixmap's pieces and the icon families:
// the ranges and the index mapping, the words handed out (the negated
// index in the high half, the image in the low half), private copies of
// procedural pictures that keep data of their own, and the resource
// chain's images 8000 to 8999 loaded on first use.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/startup/fp_images.h"
#include "draw/images/image_entries.h"
#include "fixtures/rsrc_builder.h"
#include "tests/panel/ctrl_image_fixture.h"
#include "tests/support/debug_capture.h"
#include "zr/app.h"
#include "zr/files.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/panel_methods.h"
#include "zr/resources.h"

namespace ctrl_image_tables_test {

// A procedural picture that answers message 10 (does it keep data of its
// own) with its data word, and records the version it was asked for.
int32 gAskedVersion = -1;
int32 gKeepsOwnDataAsks = 0;
int32 KeepsOwnDataProc(int32 message, int32 *data, ProcImageParams *block) {
  if (message == 10) {
    ++gKeepsOwnDataAsks;
    gAskedVersion = block->unused6;
    block->answer = data[0];
  }
  return 0;
}

class CtrlImageTablesTest : public ctrl_image_fixture::EngineStartedTest {
 protected:
  void TearDown() override {
    for (auto &[slot, saved] : replaced_) Tables().controlParts[slot] = saved;
    for (ImageID image : made_) EXPECT_EQ(IRelease(image), kErrNone);
  }
  // The start-up tables, which the tests change only to put procedural
  // pictures of their own in (given back at the end).
  static FPImageTables &Tables() { return const_cast<FPImageTables &>(FPImages()); }
  // A procedural picture at control image index (9 to 688).
  ImageID PutProcImage(int32 index, int32 keepsOwnData) {
    ImageID image = 0;
    EXPECT_EQ(ICreateProcImage(&KeepsOwnDataProc, keepsOwnData, &image), kErrNone);
    replaced_.push_back({index - 9, Tables().controlParts[index - 9]});
    Tables().controlParts[index - 9] = image;
    made_.push_back(image);
    return image;
  }
  static int LiveImages() {
    int n = 0;
    for (int32 id = 1; id < 0x10000; ++id) n += IEntryOf(id) != nullptr;
    return n;
  }
  static int32 High(ImageID word) { return int32(word) >> 16; }
  static ImageID Low(ImageID word) { return ImageID(uInt32(word) & 0xFFFF); }

  std::vector<std::pair<int32, ImageID>> replaced_;
  std::vector<ImageID> made_;
};

TEST_F(CtrlImageTablesTest, IndexesReachTheirTables) {
  const FPImageTables &t = FPImages();
  const ImageID proc = PutProcImage(688, 0);
  const struct {
    const char *what;
    int32 index;
    ImageID image;
    bool warns;
  } cases[] = {
      {"0 is no image", 0, 0, false},
      {"first procedural picture", 9, t.controlParts[0], false},
      {"last procedural picture", 688, proc, false},
      {"past the procedural pictures", 689, 0, true},
      {"below the procedural pictures", 8, 0, true},
      {"negative", -3, 0, true},
      {"first piece", 2000, t.pieces[0], false},
      {"third piece", 2002, t.pieces[2], false},
      {"last piece", 2099, t.pieces[99], false},
      {"past the pieces", 2100, 0, true},
      {"first family", 7000, t.families[0], false},
      {"last family", 7127, t.families[127], false},
      {"past the families", 7128, 0, true},
      {"between the families and the resource images", 7999, 0, true},
      {"past the resource images", 9000, 0, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    ImageID got = -1;
    const std::string log = CaptureDebugOutput([&] { got = CtrlImageFromIndex(c.index); });
    EXPECT_EQ(got, c.image);
    const std::string warning = "bad image index " + std::to_string(c.index);
    EXPECT_EQ(log.find(warning) != std::string::npos, c.warns) << log;
  }
  EXPECT_NE(t.controlParts[0], 0);
  EXPECT_NE(t.pieces[2], 0);
  EXPECT_NE(t.families[127], 0);
}

// Index 1 to 8 are the scroll bars' images 2000 to 2007, the first pieces.
TEST_F(CtrlImageTablesTest, WordsCarryTheMappedIndexAndTheImage) {
  const FPImageTables &t = FPImages();
  const struct {
    const char *what;
    int32 index, high;
    ImageID image;
  } cases[] = {
      {"1 is 2000", 1, -2000, t.pieces[0]},     {"3 is 2002", 3, -2002, t.pieces[2]},
      {"8 is 2007", 8, -2007, t.pieces[7]},     {"2002 itself", 2002, -2002, t.pieces[2]},
      {"a family", 7005, -7005, t.families[5]}, {"a procedural picture", 412, -412, t.controlParts[412 - 9]},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const ImageID word = GetCtrlImage(c.index);
    EXPECT_EQ(High(word), c.high);
    EXPECT_EQ(Low(word), c.image);
    EXPECT_EQ(IsSameCtrlImage(word, c.index), 1);
    EXPECT_EQ(IsSameCtrlImage(word, c.index + 1), 0);
  }
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(GetCtrlImage(0), 0); });
  EXPECT_EQ(log, "") << "index 0 is no image, without a warning";
  EXPECT_EQ(IsSameCtrlImage(0, 0), 1);
  EXPECT_EQ(IsSameCtrlImage(GetCtrlImage(3), 0), 0);
  log = CaptureDebugOutput([&] { EXPECT_EQ(GetCtrlImage(689), ImageID(uInt32(-689) << 16)); });
  EXPECT_NE(log.find("bad image index 689"), std::string::npos) << log;
}

// Images 2000 to 2007 are the scroll bars' pieces of the panel pixmap: the
// first eight 8 x 8 rects of its top row, stored one bit a pixel ('#' set).
TEST_F(CtrlImageTablesTest, TheScrollBarImagesArePiecesOfThePanelPixmap) {
  const char *const pictures[] = {
      // up arrow
      R"(
        ........
        ........
        ...##...
        ..####..
        .######.
        ########
        ........
        ........
      )",
      // down arrow
      R"(
        ........
        ........
        ########
        .######.
        ..####..
        ...##...
        ........
        ........
      )",
      // left arrow
      R"(
        .....#..
        ....##..
        ...###..
        ..####..
        ..####..
        ...###..
        ....##..
        .....#..
      )",
      // right arrow
      R"(
        ..#.....
        ..##....
        ..###...
        ..####..
        ..####..
        ..###...
        ..##....
        ..#.....
      )",
      // horizontal thumb: a frame with two upright grips
      R"(
        ########
        #......#
        #.#..#.#
        #.#..#.#
        #.#..#.#
        #.#..#.#
        #......#
        ########
      )",
      // vertical thumb: a frame with two level grips
      R"(
        ########
        #......#
        #.####.#
        #......#
        #......#
        #.####.#
        #......#
        ########
      )",
      // horizontal track: half tone between two edge rows
      R"(
        ########
        #.#.#.#.
        .#.#.#.#
        #.#.#.#.
        .#.#.#.#
        #.#.#.#.
        .#.#.#.#
        ########
      )",
      // vertical track: half tone between two edge columns
      R"(
        #.#.#.##
        ##.#.#.#
        #.#.#.##
        ##.#.#.#
        #.#.#.##
        ##.#.#.#
        #.#.#.##
        ##.#.#.#
      )",
  };
  UHandle stored = nullptr;
  ASSERT_EQ(RGet(EngineResChain(), FourCharTag("bmap"), 129, &stored), kErrNone);
  ASSERT_GE(AZGetHandleSize(stored), 14 + 10 * 8);
  EXPECT_EQ(reinterpret_cast<const uInt8 *>(*stored)[5], 10);
  for (int32 index = 1; index <= 8; ++index) {
    SCOPED_TRACE(index);
    const ImageID piece = Low(GetCtrlImage(index));
    ASSERT_NE(piece, 0);
    Rect r{};
    (void)IGetRect(piece, &r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 8 * (index - 1));
    EXPECT_EQ(r.bottom, 8);
    EXPECT_EQ(r.right, 8 * index);
    // The piece's rows in the stored pixmap 'bmap' 129: 4 unused bytes, the
    // bytes a row (10), the bounds, then one bit a pixel, first pixel
    // highest; piece i is byte i of its rows.
    std::string rows;
    for (int y = 0; y < 8; ++y) {
      const uInt8 byte = reinterpret_cast<const uInt8 *>(*stored)[14 + 10 * y + (index - 1)];
      for (int x = 0; x < 8; ++x) rows += (byte & (0x80 >> x)) ? '#' : '.';
      rows += '\n';
    }
    std::string expected;
    for (const char *c = pictures[index - 1]; *c; ++c)
      if (*c == '#' || *c == '.' || *c == '\n') expected += *c;
    EXPECT_EQ("\n" + rows, expected);
  }
  EXPECT_EQ(RRelease(stored), kErrNone);
}

// A procedural picture that keeps data of its own is handed to each caller
// as a copy of its own; the words still compare equal in their high
// halves. One that does not is shared.
TEST_F(CtrlImageTablesTest, ProceduralPicturesThatKeepDataAreCopied) {
  const ImageID keeps = PutProcImage(100, 1), shares = PutProcImage(101, 0);
  const ImageID first = GetCtrlImage(100), second = GetCtrlImage(100);
  EXPECT_EQ(gAskedVersion, 0) << "asked for the current version";
  EXPECT_EQ(High(first), -100);
  EXPECT_EQ(High(second), -100);
  EXPECT_NE(Low(first), 0);
  EXPECT_NE(Low(first), keeps);
  EXPECT_NE(Low(second), Low(first));
  EXPECT_EQ(IGetType(Low(first)), kProcImage);
  EXPECT_EQ(IsSameCtrlImage(first, 100), 1);
  EXPECT_EQ(IsSameCtrlImage(second, 100), 1);
  EXPECT_EQ(IRelease(Low(first)), kErrNone);
  EXPECT_EQ(IRelease(Low(second)), kErrNone);

  EXPECT_EQ(Low(GetCtrlImage(101)), shares);
  EXPECT_EQ(Low(GetCtrlImage(101)), shares);

  // The comparison makes its copy and gives it back.
  const int live = LiveImages();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(IsSameCtrlImage(first, 100), 1);
  EXPECT_EQ(LiveImages(), live);
}

TEST_F(CtrlImageTablesTest, OnlyProceduralPicturesAreAskedForCopies) {
  const ImageID keeps = PutProcImage(200, 1), shares = PutProcImage(201, 0);
  gKeepsOwnDataAsks = 0;
  EXPECT_EQ(ProcImageWantsCopy(keeps, 0x04502046), 1);
  EXPECT_EQ(gAskedVersion, 0x04502046) << "the value goes with the question";
  EXPECT_EQ(ProcImageWantsCopy(shares, 0), 0);
  EXPECT_EQ(gKeepsOwnDataAsks, 2);
  EXPECT_EQ(ProcImageWantsCopy(FPImages().pieces[0], 0), 0);
  EXPECT_EQ(ProcImageWantsCopy(0, 0), 0);
  EXPECT_EQ(gKeepsOwnDataAsks, 2);
}

// Indexes 1000 to 1999 reach the recorded pictures 8000 to 8999 of the
// engine's resource chain, loaded the first time and kept; a missing one
// is logged and gives no image.
TEST_F(CtrlImageTablesTest, ResourceImagesLoadOnFirstUse) {
  // A picture of the plain header: bounds {0, 0, 1, 1}, depth 1, no records.
  const Bytes picture = {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  const std::string name = *folder_ + "/chain.rsrc";
  {
    const Bytes file = RsrcBuilder().Add("DSIM", 8001, picture).Add("DSIM", 8999, picture).Build();
    FILE *f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);
  }
  Path path = nullptr;
  ASSERT_EQ(FNativeTextToPath(name.c_str(), &path), kErrNone);
  ResRefnum chain = 0;
  ASSERT_EQ(ROpenFile(path, kResOpenReadOnly, &chain, nullptr, nullptr), kErrNone);
  FDestroyPath(&path);
  const ResRefnum saved = *EngineResChainVariable();
  *EngineResChainVariable() = chain;

  const ImageID word = GetCtrlImage(1001);
  EXPECT_EQ(High(word), -8001);
  ASSERT_NE(Low(word), 0);
  EXPECT_EQ(IGetType(Low(word)), kPictureImage);
  EXPECT_EQ(GetCtrlImage(1001), word) << "kept";
  EXPECT_EQ(CtrlImageFromIndex(8001), Low(word));
  EXPECT_EQ(High(GetCtrlImage(1999)), -8999);
  EXPECT_NE(Low(GetCtrlImage(1999)), 0);

  const std::string log = CaptureDebugOutput([&] { EXPECT_EQ(GetCtrlImage(1002), ImageID(uInt32(-8002) << 16)); });
  EXPECT_NE(log.find("couldn't get control image 8002"), std::string::npos) << log;

  *EngineResChainVariable() = saved;
  EXPECT_EQ(RCloseFile(chain), kErrNone);
  EXPECT_EQ(GetCtrlImage(1001), word) << "kept after the file closed";
}

}  // namespace ctrl_image_tables_test

namespace ctrl_image_tables_test {

// The image a tag draws. A stored built-in tag (the negated index in the
// high half, 0 in the low half) draws its control image's shared image,
// as a live one made from the same index does; a picture that keeps data
// of its own draws nothing until its tag is resolved, and asking leaves no
// copy behind. Custom tags draw their image while it lives; a high half of
// 0 or above 1 names nothing.
TEST_F(CtrlImageTablesTest, TagsDrawTheirImages) {
  const ImageID keeps = PutProcImage(300, 1), shares = PutProcImage(301, 0);
  const auto stored = [](int32 index) { return int32(uInt32(-index) << 16); };
  EXPECT_EQ(ImageOfTag(0), 0);
  EXPECT_EQ(ImageOfTag(stored(3)), CtrlImageFromIndex(2002)) << "1 to 8 are the pixmap's pieces";
  EXPECT_NE(ImageOfTag(stored(3)), 0);
  EXPECT_EQ(ImageOfTag(int32(GetCtrlImage(3))), CtrlImageFromIndex(2002));
  EXPECT_EQ(ImageOfTag(stored(301)), shares);
  EXPECT_EQ(ImageOfTag(int32(GetCtrlImage(301))), shares);
  const int live = LiveImages();
  EXPECT_EQ(ImageOfTag(stored(300)), 0);
  EXPECT_EQ(LiveImages(), live) << "the copy made to ask is given back";
  // A live tag of a picture with data of its own draws its own copy while
  // the copy lives.
  const ImageID word = GetCtrlImage(300);
  const ImageID copy = Low(word);
  ASSERT_NE(copy, 0);
  EXPECT_NE(copy, keeps);
  EXPECT_EQ(ImageOfTag(int32(word)), copy);
  EXPECT_EQ(IRelease(copy), kErrNone);
  EXPECT_EQ(ImageOfTag(int32(word)), 0) << "a released image draws nothing";
  // Custom tags and the forms that name nothing.
  EXPECT_EQ(ImageOfTag(int32(0x10000 | shares)), shares);
  EXPECT_EQ(ImageOfTag(int32(shares)), 0) << "high half 0: a damaged tag";
  EXPECT_EQ(ImageOfTag(int32(0x50000 | shares)), 0) << "a stored custom tag, not resolved";
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(ImageOfTag(stored(689)), 0); });
  EXPECT_NE(log.find("bad image index 689"), std::string::npos) << log;
}

}  // namespace ctrl_image_tables_test
