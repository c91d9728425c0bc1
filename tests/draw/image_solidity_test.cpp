// IIsSolid: whether an image covers its rectangle. Procedural images
// answer messages 7 and 15; pixmaps, PNG and opaque MNG images are solid
// without drawing; other images are drawn into a one-bit pixmap over white
// (and, unless that settles it, over black), and the pixels they cover
// become the mask.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_drawing.h"
#include "draw/images/metafile_cache.h"
#include "tests/draw/image_drawing_fixture.h"
#include "tests/support/debug_capture.h"
#include "tests/support/emf_writer.h"
#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/pens.h"

namespace {

using SolidityTest = image_drawing_fixture::ManagedImageDrawTest;

// The bytes of a DS handle.
std::vector<uInt8> HandleBytes(UHandle h) {
  return h ? std::vector<uInt8>(*h, *h + DSGetHandleSize(h)) : std::vector<uInt8>{};
}

// A procedural image's answers and what it was sent.
struct ProcScript {
  int32 answer7 = 0, second7 = 0, answer15 = 0;
  bool paintBlack = false;  // message 1 paints the destination black
  int32 sent7 = 0, sent15 = 0, drawn = 0;
  int32 paramA = 0, paramB = 0;
};
ProcScript gScript;

int32 ScriptedProc(int32 message, int32 *, ProcImageParams *block) {
  switch (message) {
    case 7:
      ++gScript.sent7;
      gScript.paramA = block->paramA, gScript.paramB = block->paramB;
      block->answer = gScript.answer7;
      block->answer2 = gScript.second7;
      break;
    case 15:
      ++gScript.sent15;
      block->answer = gScript.answer15;
      break;
    case kProcImageBounds: *reinterpret_cast<Rect *>(block->rect) = Rect{0, 0, 8, 20}; break;
    case 1:
      ++gScript.drawn;
      if (gScript.paintBlack) {
        DSelectNormPen(kImageBlack, kImageBlack);
        DPaintRect(reinterpret_cast<const Rect *>(block->rect));
      }
      break;
    default: break;
  }
  return 0;
}

ImageID ProcImage(const ProcScript &script) {
  gScript = script;
  ImageID image = 0;
  EXPECT_EQ(ICreateProcImage(ScriptedProc, 0, &image), kErrNone);
  return image;
}

TEST_F(SolidityTest, WithoutAWindowItWarns) {
  const ImageID image = ProcImage({});
  WSetPort(0);
  int32 solid = 7;
  UHandle mask = reinterpret_cast<UHandle>(1);
  MgErr err = kErrNone;
  const Rect rect{0, 0, 4, 4};
  const std::string out = CaptureDebugOutput([&] { err = IIsSolid(image, &rect, 0, 0, 0, 0, &mask, &solid); });
  EXPECT_EQ(err, 1);
  EXPECT_NE(out.find("IIsSolid: no window"), std::string::npos) << out;
  EXPECT_EQ(solid, 0);
  EXPECT_EQ(mask, nullptr);
  EXPECT_EQ(gScript.sent7, 0);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(SolidityTest, NoImageOrAnEmptyRectIsNotSolid) {
  int32 solid = 7;
  UHandle mask = reinterpret_cast<UHandle>(1);
  const Rect rect{0, 0, 4, 4}, empty{3, 3, 3, 9};
  EXPECT_EQ(IIsSolid(0, &rect, 0, 0, 0, 0, &mask, &solid), kErrNone);
  EXPECT_EQ(solid, 0);
  EXPECT_EQ(mask, nullptr);
  const ImageID image = ProcImage({1});
  solid = 7;
  EXPECT_EQ(IIsSolid(image, &empty, 0, 0, 0, 0, nullptr, &solid), kErrNone);
  EXPECT_EQ(solid, 0);
  EXPECT_EQ(gScript.sent7, 0);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(SolidityTest, AProceduralImageAnswersMessagesSevenAndFifteen) {
  const Rect rect{10, 20, 30, 40};
  int32 solid = 0;
  // Message 7 answers solid: settled, with the rect in the two words.
  ImageID image = ProcImage({1});
  UHandle mask = nullptr;
  EXPECT_EQ(IIsSolid(image, &rect, 0, 0, 0, 0, &mask, &solid), kErrNone);
  EXPECT_EQ(solid, 1);
  EXPECT_EQ(gScript.sent7, 1);
  EXPECT_EQ(gScript.sent15, 0);
  int32 expectA = 0, expectB = 0;
  std::memcpy(&expectA, &rect.top, 4), std::memcpy(&expectB, &rect.bottom, 4);
  EXPECT_EQ(gScript.paramA, expectA);
  EXPECT_EQ(gScript.paramB, expectB);
  EXPECT_EQ(IRelease(image), kErrNone);
  // A second answer makes it not solid; without a mask asked that settles it.
  image = ProcImage({1, 1});
  solid = 7;
  EXPECT_EQ(IIsSolid(image, &rect, 0, 0, 0, 0, nullptr, &solid), kErrNone);
  EXPECT_EQ(solid, 0);
  EXPECT_EQ(gScript.sent15, 0);
  EXPECT_EQ(gScript.drawn, 0);
  EXPECT_EQ(IRelease(image), kErrNone);
  // Not solid by message 7, a mask asked: message 15 answers solid.
  image = ProcImage({0, 0, 1});
  EXPECT_EQ(IIsSolid(image, &rect, 0, 0, 0, 0, &mask, &solid), kErrNone);
  EXPECT_EQ(solid, 1);
  EXPECT_EQ(gScript.sent15, 1);
  EXPECT_EQ(gScript.drawn, 0);
  EXPECT_EQ(mask, nullptr);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(SolidityTest, PixmapsPNGAndOpaqueMNGImagesAreSolidWithoutDrawing) {
  const Rect rect{0, 0, 8, 8};
  ImageID pixmap = 0;
  ASSERT_EQ(ICreatePixmap(0, &rect, 32, &pixmap, 0), kErrNone);
  const ImageID opaque = FillImageSlot(kMNGImage, 0, reinterpret_cast<uintptr_t>(new MNGImageObj));
  auto *see = new MNGImageObj;
  see->hasAlpha = 1;
  const ImageID transparent = FillImageSlot(kMNGImage, 0, reinterpret_cast<uintptr_t>(see));
  const int before = platform::GdiLiveObjects(platform::OBJ_BITMAP);
  for (ImageID image : {pixmap, opaque, transparent}) {
    int32 solid = 7;
    UHandle mask = nullptr;
    EXPECT_EQ(IIsSolid(image, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite, &mask, &solid), kErrNone);
    EXPECT_EQ(solid, image == transparent ? 0 : 1) << image;
    EXPECT_EQ(mask, nullptr);
    // Neither a mask nor a colour: not solid.
    solid = 7;
    EXPECT_EQ(IIsSolid(image, &rect, kDTransparent, kDTransparent, 0, 0, nullptr, &solid), kErrNone);
    EXPECT_EQ(solid, 0);
  }
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_BITMAP), before) << "nothing drawn";
  for (ImageID image : {pixmap, opaque, transparent}) EXPECT_EQ(IRelease(image), kErrNone);
}

// A procedure that paints its destination black covers it: one pass.
TEST_F(SolidityTest, AProcedurePaintingItsRectBlackIsSolidAfterOnePass) {
  ProcScript script;
  script.paintBlack = true;
  const ImageID image = ProcImage(script);
  const Rect rect{0, 0, 8, 20};
  int32 solid = 0;
  UHandle mask = nullptr;
  EXPECT_EQ(IIsSolid(image, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite, &mask, &solid), kErrNone);
  EXPECT_EQ(solid, 1);
  EXPECT_EQ(mask, nullptr);
  EXPECT_EQ(gScript.sent15, 1);
  EXPECT_EQ(gScript.drawn, 1) << "settled by the first pass";
  EXPECT_EQ(IRelease(image), kErrNone);
  // Painting nothing: two passes, not solid, a clear mask (but for the
  // padding bits past the width, which are set).
  const ImageID blank = ProcImage({});
  EXPECT_EQ(IIsSolid(blank, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite, &mask, &solid), kErrNone);
  EXPECT_EQ(solid, 0);
  EXPECT_EQ(gScript.drawn, 2);
  ASSERT_NE(mask, nullptr);
  std::vector<uInt8> expected;
  for (int32 y = 0; y < 8; ++y) expected.insert(expected.end(), {0, 0, 0x0F, 0xFF});
  EXPECT_EQ(HandleBytes(mask), expected);
  EXPECT_EQ(DSDisposeHandle(mask), kErrNone);
  EXPECT_EQ(IRelease(blank), kErrNone);
}

TEST_F(SolidityTest, ABlackRectanglePictureIsSolidAfterOnePass) {
  const ImageID image = PaintedMetafile(32, 8, {0, 0, 32, 8}, 0x000000);
  const Rect rect{0, 0, 8, 32};
  int32 solid = 0;
  UHandle mask = nullptr;
  const int32 draws = IMetaDrawCounter();
  EXPECT_EQ(IIsSolid(image, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite, &mask, &solid), kErrNone);
  EXPECT_EQ(solid, 1);
  EXPECT_EQ(mask, nullptr);
  EXPECT_EQ(IMetaDrawCounter(), draws + 1) << "drawn once";
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(SolidityTest, AnEmptyPictureIsNotSolidAndItsMaskIsClear) {
  const ImageID image = MetafileImage(emf_writer::EmfWriter::ForPixels(32, 8).Finish());
  const Rect rect{0, 0, 8, 32};
  int32 solid = 1;
  UHandle mask = nullptr;
  const int32 draws = IMetaDrawCounter();
  EXPECT_EQ(IIsSolid(image, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite, &mask, &solid), kErrNone);
  EXPECT_EQ(solid, 0);
  EXPECT_EQ(IMetaDrawCounter(), draws + 2) << "drawn twice";
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(HandleBytes(mask), std::vector<uInt8>(32, 0));
  EXPECT_EQ(DSDisposeHandle(mask), kErrNone);
  // Without a mask asked the answer is the same.
  solid = 1;
  EXPECT_EQ(IIsSolid(image, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite, nullptr, &solid), kErrNone);
  EXPECT_EQ(solid, 0);
  EXPECT_EQ(IRelease(image), kErrNone);
}

TEST_F(SolidityTest, APictureCoveringPartOfItsRectGivesThatPartAsItsMask) {
  // Red, so that only the two passes together tell it: over white it is
  // not white, over black not black.
  const ImageID image = PaintedMetafile(32, 8, {0, 2, 12, 6}, 0x0000FF);
  const Rect rect{0, 0, 8, 32};
  int32 solid = 1;
  UHandle mask = nullptr;
  EXPECT_EQ(IIsSolid(image, &rect, kImageBlack, kImageWhite, kImageBlack, kImageWhite, &mask, &solid), kErrNone);
  EXPECT_EQ(solid, 0);
  ASSERT_NE(mask, nullptr);
  std::vector<uInt8> expected(32, 0);
  for (int32 y = 2; y < 6; ++y) expected[size_t(y) * 4] = 0xFF, expected[size_t(y) * 4 + 1] = 0xF0;
  EXPECT_EQ(HandleBytes(mask), expected);
  EXPECT_EQ(DSDisposeHandle(mask), kErrNone);
  EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace
