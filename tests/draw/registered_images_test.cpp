// PNG image resources; registered images: numbers handed out in turn, re-registration under a
// number, failures that keep the count, pictures drawn into registered
// pixmaps, clearing the table; the MNG services' answers for images that
// are no MNG, and rendering an image into a pixmap.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "app/startup/init_main.h"
#include "draw/images/image_manager_steps.h"
#include "fixtures/picture_builder.h"
#include "tests/draw/resource_image_fixture.h"
#include "tests/support/image_slots.h"

namespace registered_images_test {
using namespace image_drawing_fixture;
using resource_image_fixture::ResourceImageTest;

// A PNG of width x height pixels of one colour (8-bit RGB, colour type 2),
// its rows deflated by zlib.
Bytes SolidPng(uint32_t width, uint32_t height, uint32_t rgb) {
  Bytes raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (uint32_t x = 0; x < width; ++x) raw.insert(raw.end(), {uInt8(rgb >> 16), uInt8(rgb >> 8), uInt8(rgb)});
  }
  uLongf size = compressBound(uLong(raw.size()));
  Bytes deflated(size);
  EXPECT_EQ(compress(deflated.data(), &size, raw.data(), uLong(raw.size())), Z_OK);
  deflated.resize(size);
  return png_fixture::Png({png_fixture::Ihdr(width, height, 8, 2), png_fixture::Chunk("IDAT", deflated),
                           png_fixture::Chunk("IEND", {})});
}

class RegisteredImagesTest : public ResourceImageTest {
 protected:
  void SetUp() override {
    ResourceImageTest::SetUp();
    ASSERT_EQ(CreateUtilityWindow(), kErrNone);
  }
  void TearDown() override {
    for (Path &p : paths_) FDestroyPath(&p);
    paths_.clear();
    EXPECT_EQ(IClearRegisteredImageTable(), kErrNone);
    // PNG files register as MNG images, whose drawing keeps the pixel
    // exchange's buffer between drawings.
    IFreeMesaBuffer();
    ClearUtilityWindow();
    WEventRec event{};
    while (WGetNextEvent(&event)) WSendEvent(&event);
    ResourceImageTest::TearDown();
  }
  Path File(const std::string &name, const Bytes &bytes) {
    const std::string native = ScratchFile(name);
    png_fixture::WriteBytesToFile(native, bytes);
    Path path = nullptr;
    EXPECT_EQ(FNativeTextToPath(native.c_str(), &path), kErrNone);
    paths_.push_back(path);
    return path;
  }
  std::vector<Path> paths_;
};

TEST_F(RegisteredImagesTest, NumbersAreHandedOutInTurnAndReused) {
  const Path red = File("red.png", SolidPng(3, 2, kRed)), blue = File("blue.png", SolidPng(5, 4, kBlue));
  int32 number = -1;
  int16 size[2] = {-1, -1};
  ASSERT_EQ(IRegisterImage(&number, red, reinterpret_cast<int32 *>(size)), kErrNone);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(size[0], 3);
  EXPECT_EQ(size[1], 2);
  number = -1;
  ASSERT_EQ(IRegisterImage(&number, red, nullptr), kErrNone);
  EXPECT_EQ(number, 1);
  // Again under 0: the image of 0 is replaced.
  number = 0;
  ASSERT_EQ(IRegisterImage(&number, blue, reinterpret_cast<int32 *>(size)), kErrNone);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(size[0], 5);
  Rect bounds{};
  (void)IGetRect(IRegisteredImage(0), &bounds);
  EXPECT_EQ(bounds.right, 5);
  EXPECT_EQ(bounds.bottom, 4);
  // It draws its pixels.
  draw_fixture::FillDevice(0, 0, 7, 6, kGreen);
  const Rect at{1, 1, 5, 6};
  EXPECT_EQ(IDraw(IRegisteredImage(0), nullptr, &at, kBlack, kWhite, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("registered", R"(
    ggggggg
    gBBBBBg
    gBBBBBg
    gBBBBBg
    gBBBBBg
    ggggggg
  )"));
}

TEST_F(RegisteredImagesTest, FailuresKeepTheCount) {
  const Path red = File("red.png", SolidPng(2, 2, kRed)), text = File("note.txt", Bytes{'h', 'i'});
  int32 number = -1;
  ASSERT_EQ(IRegisterImage(&number, red, nullptr), kErrNone);
  // A failed re-registration leaves the number with no image.
  number = 0;
  int16 size[2] = {9, 9};
  EXPECT_NE(IRegisterImage(&number, text, reinterpret_cast<int32 *>(size)), kErrNone);
  EXPECT_EQ(size[0], 0);
  EXPECT_EQ(size[1], 0);
  EXPECT_EQ(IRegisteredImage(0), 0);
  // A failed new one takes back its number.
  number = -1;
  EXPECT_NE(IRegisterImage(&number, text, nullptr), kErrNone);
  number = -1;
  ASSERT_EQ(IRegisterImage(&number, red, nullptr), kErrNone);
  EXPECT_EQ(number, 1);
  // Bad arguments.
  EXPECT_EQ(IRegisterImage(nullptr, red, nullptr), kErrArg);
  number = 2;
  EXPECT_EQ(IRegisterImage(&number, red, nullptr), kErrArg) << "past the count";
  number = -2;
  EXPECT_EQ(IRegisterImage(&number, red, nullptr), kErrArg);
  Path empty = FEmptyPath(nullptr);
  ASSERT_NE(empty, nullptr);
  number = -1;
  EXPECT_EQ(IRegisterImage(&number, empty, nullptr), kErrArg);
  FDestroyPath(&empty);
}

TEST_F(RegisteredImagesTest, PicturesDrawnIntoPixmaps) {
  // An empty picture: only the background is painted.
  UHandle picture = DSNewHClr(4);
  ASSERT_NE(picture, nullptr);
  int32 number = -1;
  const Rect empty{0, 0, 0, 0}, rect{0, 0, 2, 3};
  EXPECT_EQ(IPictToRegisteredImage(&number, picture, 0, &empty, kRed), kErrArg);
  EXPECT_EQ(number, -1);
  ASSERT_EQ(IPictToRegisteredImage(&number, picture, 0, &rect, kRed), kErrNone);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(IPictToRegisteredImage(&number, nullptr, 0, &rect, kRed), kErrArg);
  // The utility window stays the lazily kept port: the test's window is
  // made the port again.
  WSetPort(window_);
  draw_fixture::FillDevice(0, 0, 5, 4, kGreen);
  const Rect at{1, 1, 3, 4};
  EXPECT_EQ(IDraw(IRegisteredImage(0), nullptr, &at, kBlack, kWhite, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("painted", R"(
    ggggg
    gRRRg
    gRRRg
    ggggg
  )"));
  (void)DSDisposeHandle(picture);
  EXPECT_EQ(IClearRegisteredImageTable(), kErrNone);
  EXPECT_EQ(IRegisteredImage(0), 0);
}

// Record 48 of a picture names a registered image by its number: it draws
// that image into its destination as record 20 draws an image; a number
// that holds no image draws nothing and playback goes on.
TEST_F(RegisteredImagesTest, APictureRecordDrawsItsRegisteredImage) {
  int32 number = -1;
  ASSERT_EQ(IRegisterImage(&number, File("red.png", SolidPng(3, 2, kRed)), nullptr), kErrNone);
  ASSERT_EQ(number, 0);
  // Key, source (empty: the whole image), destination, the four colours.
  const auto registered = [](int32 key, int16 top, int16 left, int16 bottom, int16 right) {
    return PictFields().I32(key).Rect(0, 0, 0, 0).Rect(top, left, bottom, right).I32(0).I32(0xFFFFFF).I32(0).I32(
        0xFFFFFF);
  };
  const Bytes bytes =
      PictureBuilder().Record(48, registered(5, 0, 0, 4, 6)).Record(48, registered(0, 1, 1, 3, 4)).Build();
  UHandle data = AZNewHandle(int32(bytes.size()));
  ASSERT_NE(data, nullptr);
  std::memcpy(*data, bytes.data(), bytes.size());
  const Rect frame{0, 0, 4, 6};
  ImageID picture = 0;
  ASSERT_EQ(ICreatePict(window_, &frame, 0, data, kImageAZPict, &picture), kErrNone);
  draw_fixture::FillDevice(0, 0, 6, 4, kGreen);
  EXPECT_EQ(IDraw(picture, nullptr, &frame, kBlack, kWhite, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("record 48", R"(
    gggggg
    gRRRgg
    gRRRgg
    gggggg
  )"));
  EXPECT_EQ(IRelease(picture), kErrNone);
}

// Images that are no MNG: the timing answers say nothing is pending.
TEST_F(RegisteredImagesTest, MNGServicesOfOtherKinds) {
  const Rect rect{0, 0, 2, 2};
  const ImageID pixmap = PixmapOf(rect, 32, {}, 0);
  EXPECT_EQ(ITimeToNextFrame(pixmap, 100), 0x7FFFFFFFu);
  EXPECT_EQ(IGetCurFrameDelay(pixmap), 0x7FFFFFFFu);
  EXPECT_EQ(ITimeToUpdateAnimation(pixmap, 100), 0);
  EXPECT_EQ(IMNGIsTransparent(pixmap), 0);
  EXPECT_EQ(IDrawMNGFrame(pixmap, &rect, &rect, kBlack, kWhite, kBlack, kWhite), kErrArg);
  Rect bounds{1, 2, 3, 4};
  EXPECT_EQ(IGetBuiltInMNG(&bounds, 2), 0);
  EXPECT_EQ(bounds.bottom, 0);
  EXPECT_EQ(bounds.right, 0);
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

// Rendering: the image drawn over the back colour into a pixmap of its
// bounds (or the rect given) moved to the origin.
TEST_F(RegisteredImagesTest, RenderingIntoAPixmap) {
  const ImageID icon = FillIconSlot(kIconImage, OneBitIcon({0x80000000u, 0x40000000u}));
  ImageID pixmap = 0;
  ASSERT_EQ(IRenderToPixmap(icon, &pixmap, nullptr, kRed, kBlue, kBlack, kWhite, 1), kErrNone);
  Rect bounds{};
  (void)IGetRect(pixmap, &bounds);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.bottom, 32);
  EXPECT_EQ(bounds.right, 32);
  const std::vector<uInt8> rows = HostRows(pixmap, 32, Rect{0, 0, 2, 2});
  // 0, R, G, B per pixel: red on the diagonal, blue elsewhere.
  const std::vector<uInt8> expected = {0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(IRelease(pixmap), kErrNone);
  const Rect rect{5, 5, 7, 8};
  ASSERT_EQ(IRenderToPixmap(icon, &pixmap, &rect, kRed, kBlue, kBlack, kWhite, 0), kErrNone);
  (void)IGetRect(pixmap, &bounds);
  EXPECT_EQ(bounds.top, 0);
  EXPECT_EQ(bounds.left, 0);
  EXPECT_EQ(bounds.bottom, 2);
  EXPECT_EQ(bounds.right, 3);
  EXPECT_EQ(IRelease(pixmap), kErrNone);
  EXPECT_EQ(IRelease(icon), kErrNone);
}

// A 'PNGI' resource loads as a pixmap of the PNG's pixels, detached or
// shared alike.
TEST_F(RegisteredImagesTest, APngImageResourceBecomesAPixmap) {
  const ResRefnum r = OpenBytes(RsrcBuilder().Add("PNGI", 5, SolidPng(3, 2, kRed)).Add("PNGI", 6, {1, 2, 3}).Build());
  for (int32 detach : {0, 1}) {
    SCOPED_TRACE(detach);
    ImageID image = 0;
    ASSERT_EQ(IGet(r, kPNGImage, 5, &image, detach), kErrNone);
    EXPECT_EQ(IGetType(image), kPixmapImage);
    draw_fixture::FillDevice(0, 0, 5, 4, kGreen);
    const Rect at{1, 1, 3, 4};
    EXPECT_EQ(IDraw(image, nullptr, &at, kBlack, kWhite, kBlack, kWhite), 0);
    EXPECT_TRUE(Shows("PNGI", R"(
      ggggg
      gRRRg
      gRRRg
      ggggg
    )"));
    EXPECT_EQ(IRelease(image), kErrNone);
    EXPECT_NE(IGet(r, kPNGImage, 6, &image, detach), kErrNone) << "no PNG";
    EXPECT_EQ(image, 0);
  }
}

// An 'MNGI' resource (any PNG or MNG stream) loads as an MNG image of the
// stream's frame, draws its pixels, is written back by IAdd and reads back
// equal; bytes that are no stream make no image.
TEST_F(RegisteredImagesTest, AnMngImageResourceLoadsDrawsAndIsAddedAgain) {
  const std::string name = ScratchFile("mng.rsrc");
  png_fixture::WriteBytesToFile(name, RsrcBuilder().Add("MNGI", 7, SolidPng(3, 2, kBlue)).Add("MNGI", 8, {1, 2}).Build());
  ResRefnum r = OpenName(name, 0);
  ImageID image = 0;
  ASSERT_EQ(IGet(r, kMNGImage, 7, &image, 1), kErrNone);
  EXPECT_EQ(IGetType(image), kMNGImage);
  Rect bounds{};
  (void)IGetRect(image, &bounds);
  EXPECT_EQ(bounds.bottom, 2);
  EXPECT_EQ(bounds.right, 3);
  draw_fixture::FillDevice(0, 0, 5, 4, kGreen);
  const Rect at{1, 1, 3, 4};
  EXPECT_EQ(IDraw(image, nullptr, &at, kBlack, kWhite, kBlack, kWhite), 0);
  EXPECT_TRUE(Shows("MNGI", R"(
    ggggg
    gBBBg
    gBBBg
    ggggg
  )"));
  EXPECT_EQ(IAdd(image, r, nullptr, 9), kErrNone);
  EXPECT_EQ(IRelease(image), kErrNone);
  IFreeMesaBuffer();  // the pixel exchange keeps its buffer between drawings
  ImageID none = 0;
  EXPECT_EQ(IGet(r, kMNGImage, 8, &none, 1), kErrNoImageRecord) << "no stream";
  EXPECT_EQ(none, 0);
  ASSERT_EQ(RUpdateFile(r), kErrNone);
  CloseFile(r);
  r = OpenName(name, 0);
  ASSERT_EQ(IGet(r, kMNGImage, 9, &image, 1), kErrNone);
  (void)IGetRect(image, &bounds);
  EXPECT_EQ(bounds.bottom, 2);
  EXPECT_EQ(bounds.right, 3);
  EXPECT_EQ(IRelease(image), kErrNone);
}

}  // namespace registered_images_test
