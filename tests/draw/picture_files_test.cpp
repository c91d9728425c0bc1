// Picture files imported by IGetFile: each kind the engine reads (written
// by the test-support builders, and a BMP and a clipboard file written by
// hand) becomes its kind of image and draws to a picture worked out by
// hand; files no reader takes fail with application string 66 when the
// caller asks for the alert.
#include "draw/codecs/picture_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "draw/images/image_entries.h"
#include "draw/pictures/picture_records.h"
#include "platform/big_endian.h"
#include "platform/clipboard/clipboard.h"
#include "platform/metafile.h"
#include "tests/draw/draw_fixture.h"
#include "tests/draw/jpeg_fixture.h"
#include "tests/draw/mng_image_fixture.h"
#include "tests/draw/mng_stream_builder.h"
#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "tests/support/emf_writer.h"
#include "tests/support/gif_writer.h"
#include "tests/support/picture_file_writer.h"
#include "tests/support/wmf_writer.h"
#include "zr/clipboard.h"
#include "zr/draw.h"
#include "zr/errors.h"
#include "zr/image_clipboard.h"
#include "zr/images.h"
#include "zr/memory.h"

namespace picture_files_test {
namespace {
using mng_image_fixture::MNGImageTest;
using picture_file_writer::Bmp;
using picture_file_writer::Bytes;
using picture_file_writer::ClipEntry;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;
constexpr const char *kAlertText = "could not import the picture.";

class PictureFileTest : public MNGImageTest {
 protected:
  void SetUp() override {
    MNGImageTest::SetUp();
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  std::string Write(const Bytes &bytes) {
    const std::string name = folder_ + "/p" + std::to_string(files_++) + ".pic";
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    return name;
  }
  // Imports the bytes: the result, the image in *image, and whether the
  // alert was shown.
  MgErr Import(const Bytes &bytes, ImageID *image, bool *alerted = nullptr, int32 showAlert = 1) {
    jpeg_fixture::OwnedPath path(Write(bytes));
    if (!alerted) return IGetFile(path, image, showAlert);
    MgErr err = -1;
    const std::string log = CaptureDebugOutput([&] { err = IGetFile(path, image, showAlert); });
    *alerted = log.find(std::string("WAlert: ")) != std::string::npos && log.find(kAlertText) != std::string::npos;
    return err;
  }
  // The image drawn into width x height at (0, 0) over grey, compared with the picture.
  ::testing::AssertionResult Draws(ImageID image, int width, int height, const char *picture) {
    draw_fixture::FillDevice(0, 0, width + 2, height + 2, 0x808080);
    const Rect dest{0, 0, int16(height), int16(width)};
    (void)IDraw(image, nullptr, &dest, kImageBlack, kImageWhite, kImageBlack, kImageWhite);
    return Shows("import", width, height, picture);
  }
  // The data of the picture's first record.
  static std::vector<uint8_t> RecordOf(ImageID image) {
    const ImageEntry *entry = IValidEntry(image);
    const UHandle h = IHandleWord(entry, 0);
    const uint8_t *p = *h;
    int32 length = 0;
    std::memcpy(&length, p, 4);
    return std::vector<uint8_t>(p + 4, p + 4 + length);
  }

  std::string folder_;
  int files_ = 0;
};

// A 2 x 2 BMP, 24 bits, with the 40-byte info header, written by hand.
// Stored rows bottom-up, B, G, R, padded to 8 bytes: the bottom row white,
// blue; the top row red, green.
const Bytes kHandBmp24{
    'B', 'M', 70,  0,   0,   0,        // signature, file size 54 + 16
    0,   0,   0,   0,                  // reserved
    54,  0,   0,   0,                  // bits at 14 + 40
    40,  0,   0,   0,                  // header size
    2,   0,   0,   0,                  // width
    2,   0,   0,   0,                  // height (bottom-up)
    1,   0,   24,  0,                  // planes, bits a pixel
    0,   0,   0,   0,                  // compression
    16,  0,   0,   0,                  // image size
    0,   0,   0,   0,   0,   0, 0, 0,  // pixels a metre
    0,   0,   0,   0,   0,   0, 0, 0,  // colours used, important
    255, 255, 255, 255, 0,   0, 0, 0,  // bottom row: white, blue, padding
    0,   0,   255, 0,   255, 0, 0, 0,  // top row: red, green, padding
};

// A 3 x 2 BMP, 4 bits, with the 12-byte core header and 16 colours of 3
// bytes, by hand: the top row indices 1, 2, 3, the bottom row 0, 0, 3.
Bytes HandBmp4() {
  Bytes b{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 14 + 12 + 48, 0, 0, 0,  // bits after the table
          12,  0,   0, 0,                                           // core header
          3,   0,   2, 0,                                           // u16 width, u16 height
          1,   0,   4, 0};                                          // planes, bits
  // B, G, R: 0 black, 1 red, 2 green, 3 blue, the rest white.
  const uint8_t table[16][3] = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
  for (int i = 0; i < 16; ++i)
    if (i < 4)
      b.insert(b.end(), table[i], table[i] + 3);
    else
      b.insert(b.end(), {255, 255, 255});
  b.insert(b.end(), {0x00, 0x30, 0, 0});  // bottom row 0, 0, 3, padded to 4 bytes
  b.insert(b.end(), {0x12, 0x30, 0, 0});  // top row 1, 2, 3
  b[2] = uint8_t(b.size());
  return b;
}

TEST_F(PictureFileTest, AHandWrittenBMPBecomesAPictureOfOneBitmapRecord) {
  ImageID image = 0;
  ASSERT_EQ(Import(kHandBmp24, &image), 0);
  EXPECT_EQ(IGetType(image), kPictureImage);
  // Opcode 29, the record's size, then its fields: 6 bytes of pixels a
  // row, top row first, R, G, B.
  const std::vector<uint8_t> want{0,   29,  0,   0,   0,   36,        // opcode, size 12 + 24
                                  0,   0,   0,   12,                  // pixel bytes
                                  0,   0,   0,   0,   0,   2,  0, 2,  // bounds
                                  0,   24,                            // depth
                                  0,   0,   0,   0,                   // 0
                                  0,   255, 255, 255,                 // white
                                  0,   0,                             // no table
                                  255, 0,   0,   0,   255, 0,         // red, green
                                  255, 255, 255, 0,   0,   255};      // white, blue
  EXPECT_EQ(RecordOf(image), want);
  EXPECT_TRUE(Draws(image, 2, 2, "Rg\n.B\n"));
  EXPECT_EQ(IRelease(image), 0);

  ASSERT_EQ(Import(HandBmp4(), &image), 0);
  const std::vector<uint8_t> record = RecordOf(image);
  // 16 entries {0, R, G, B} x 257 after a 0 word, rows of 2 bytes.
  ASSERT_EQ(record.size(), size_t(6 + 24 + 2 + 16 * 8 + 4));
  EXPECT_EQ(platform::LoadBig16(record.data() + 6 + 22), 15u) << "colour count - 1";
  EXPECT_EQ(platform::LoadBig16(record.data() + 6 + 24), 0u);
  const uint8_t *red = record.data() + 6 + 26 + 8;
  EXPECT_EQ(std::vector<uint8_t>(red, red + 8), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0, 0, 0}));
  const uint8_t *rows = record.data() + 6 + 24 + 2 + 16 * 8;
  EXPECT_EQ(std::vector<uint8_t>(rows, rows + 4), (std::vector<uint8_t>{0x12, 0x30, 0x00, 0x30}));
  EXPECT_TRUE(Draws(image, 3, 2, "RgB\nkkB\n"));
  EXPECT_EQ(IRelease(image), 0);
}

struct BmpCase {
  const char *name;
  int headerSize, depth;
  bool topDown;
};

TEST_F(PictureFileTest, BMPsOfBothHeadersAndEveryDepthDrawUpright) {
  // 3 x 2: red, green, blue / white, black, red.
  const std::vector<uint32_t> colours{kBlack, kRed, kGreen, kBlue, kWhite};
  const std::vector<uint32_t> indices{1, 2, 3, 4, 0, 1};
  const std::vector<BmpCase> cases{
      {"core 4", 12, 4, false},         {"core 8", 12, 8, false},           {"core 24", 12, 24, false},
      {"info 4", 40, 4, false},         {"info 8", 40, 8, false},           {"info 24", 40, 24, false},
      {"info 8 top-down", 40, 8, true}, {"info 24 top-down", 40, 24, true},
  };
  for (const BmpCase &c : cases) {
    Bmp bmp;
    bmp.headerSize = c.headerSize, bmp.depth = c.depth, bmp.width = 3, bmp.height = c.topDown ? -2 : 2;
    if (c.depth == 24) {
      for (uint32_t i : indices) bmp.pixels.push_back(colours[i]);
    } else {
      bmp.colours = colours;
      bmp.colours.resize(size_t(1) << c.depth, kWhite);
      bmp.pixels = indices;
    }
    ImageID image = 0;
    ASSERT_EQ(Import(picture_file_writer::WriteBmp(bmp), &image), 0) << c.name;
    EXPECT_EQ(IGetType(image), kPictureImage) << c.name;
    EXPECT_TRUE(Draws(image, 3, 2, "RgB\n.kR\n")) << c.name;
    EXPECT_EQ(IRelease(image), 0);
  }
}

TEST_F(PictureFileTest, AOneBitBMPSetsTheBitsOfColourZero) {
  for (int header : {12, 40}) {
    Bmp bmp;
    bmp.headerSize = header, bmp.depth = 1, bmp.width = 3, bmp.height = 2;
    bmp.colours = {kBlack, kWhite};
    bmp.pixels = {0, 1, 0, 1, 1, 0};
    ImageID image = 0;
    ASSERT_EQ(Import(picture_file_writer::WriteBmp(bmp), &image), 0);
    const std::vector<uint8_t> record = RecordOf(image);
    const uint8_t *rows = record.data() + record.size() - 4;
    // Rows of 2 bytes: set bits where the file has colour 0, the rest of
    // the row (its padding) set as well.
    EXPECT_EQ(std::vector<uint8_t>(rows, rows + 4), (std::vector<uint8_t>{0xBF, 0xFF, 0x3F, 0xFF})) << header;
    EXPECT_TRUE(Draws(image, 3, 2, "k.k\n..k\n")) << header;
    EXPECT_EQ(IRelease(image), 0);
  }
}

Bytes SolidEmf(uint32_t colourRef) {
  emf_writer::EmfWriter writer = emf_writer::EmfWriter::ForPixels(4, 2);
  writer.CreatePen(1, platform::PS_SOLID, 1, colourRef);
  writer.CreateBrush(2, platform::BS_SOLID, colourRef);
  writer.SelectObject(1);
  writer.SelectObject(2);
  writer.Box(emf_writer::kRectangle, {0, 0, 4, 2});
  return writer.Finish();
}

Bytes Wmf() {
  wmf_writer::WmfWriter writer;
  writer.SetMapMode(platform::MM_ANISOTROPIC).SetWindowExt(100, 100).Rectangle(10, 10, 90, 90);
  return writer.Build();
}

// A Windows metafile whose window is 4 x 2 logical units: the left half a
// red rectangle, the right half a blue one, each with a one-pixel pen of its
// colour.
Bytes HalvesWmf() {
  wmf_writer::WmfWriter writer;
  writer.SetMapMode(platform::MM_ANISOTROPIC).SetWindowExt(4, 2);
  const int redPen = writer.CreatePenIndirect(platform::PS_SOLID, 0, 0x0000FF);
  const int redBrush = writer.CreateBrushIndirect(platform::BS_SOLID, 0x0000FF, 0);
  const int bluePen = writer.CreatePenIndirect(platform::PS_SOLID, 0, 0xFF0000);
  const int blueBrush = writer.CreateBrushIndirect(platform::BS_SOLID, 0xFF0000, 0);
  writer.SelectObject(redPen).SelectObject(redBrush).Rectangle(0, 0, 2, 2);
  writer.SelectObject(bluePen).SelectObject(blueBrush).Rectangle(2, 0, 4, 2);
  return writer.Build();
}

// An enhanced metafile of the pixels 0..3 x 0..1: a red rectangle over
// the left half, a blue one over the right half.
Bytes HalvesEmf() {
  emf_writer::EmfWriter writer = emf_writer::EmfWriter::ForPixels(4, 2);
  writer.CreatePen(1, platform::PS_SOLID, 0, 0x0000FF);
  writer.CreateBrush(2, platform::BS_SOLID, 0x0000FF);
  writer.CreatePen(3, platform::PS_SOLID, 0, 0xFF0000);
  writer.CreateBrush(4, platform::BS_SOLID, 0xFF0000);
  writer.SelectObject(1).SelectObject(2).Box(emf_writer::kRectangle, {0, 0, 2, 2});
  writer.SelectObject(3).SelectObject(4).Box(emf_writer::kRectangle, {2, 0, 4, 2});
  return writer.Finish();
}

TEST_F(PictureFileTest, EveryKindOfFileBecomesItsKindOfImage) {
  gif_writer::File gif = gif_writer::OneFrame(3, 2, 2, {0, 1, 2, 3, 0, 1});
  gif.globalTable = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  const Bytes wmf = HalvesWmf();
  wmf_writer::Bytes placeable = wmf_writer::WmfWriter().Placeable(0, 0, 4, 2, 1440);
  placeable.resize(22);  // the placeable header alone, before the metafile
  placeable.insert(placeable.end(), wmf.begin(), wmf.end());
  const std::string png = mng_stream_builder::Png(3, 2, mng_stream_builder::Pixels(6, 0x0000FFFF));
  const std::string mng = mng_stream_builder::Mng(3, 2, {mng_stream_builder::Pixels(6, 0x00FF00FF)}, {100});
  const Bytes emf = HalvesEmf();
  // Windows metafiles become enhanced ones in a frame of 3,000 x 3,000
  // hundredths of a millimetre: at the reference device's 96 pixels an inch
  // round(3000 * 96 / 2540) = 113, and with inclusive edges 114 pixels,
  // 0..113, which the window's 4 x 2 units cover whole. The image is as wide
  // as its bounds' right minus left, 113 x 113 (the enhanced file's pixels
  // 0..3 x 0..1 give 3 x 1). Drawn into 4 x 2, the frame maps onto the
  // destination: a logical unit of the Windows metafile, or a pixel of the
  // enhanced one, becomes one pixel.
  constexpr const char *kHalves = "RRBB\nRRBB\n";
  struct KindCase {
    const char *name;
    Bytes bytes;
    int32 kind;
    int width, height;  // the image's own size
    int drawnWidth, drawnHeight;
    const char *picture;
  };
  const std::vector<KindCase> cases{
      {"EMF", emf, kEMFImage, 3, 1, 4, 2, kHalves},
      {"WMF", wmf, kEMFImage, 113, 113, 4, 2, kHalves},
      {"placeable WMF", placeable, kEMFImage, 113, 113, 4, 2, kHalves},
      {"clipboard 50000",
       picture_file_writer::WriteClipFile(50000, {{2, {1, 2, 3}}, {3, picture_file_writer::MetaFilePict(wmf)}}),
       kEMFImage, 113, 113, 4, 2, kHalves},
      {"clipboard 50001", picture_file_writer::WriteClipFile(50001, {{14, emf}}), kEMFImage, 3, 1, 4, 2, kHalves},
      {"clipboard 50002", picture_file_writer::WriteClipFile(50002, {{1, {'a', 0}}, {14, emf}}), kEMFImage, 3, 1, 4, 2,
       kHalves},
      {"GIF", gif_writer::WriteFile(gif), kMNGImage, 3, 2, 3, 2, "RgB\n.Rg\n"},
      {"PNG", Bytes(png.begin(), png.end()), kMNGImage, 3, 2, 3, 2, "BBB\nBBB\n"},
      {"MNG", Bytes(mng.begin(), mng.end()), kMNGImage, 3, 2, 3, 2, "ggg\nggg\n"},
  };
  for (const KindCase &c : cases) {
    ImageID image = 0;
    ASSERT_EQ(Import(c.bytes, &image), 0) << c.name;
    EXPECT_EQ(IGetType(image), c.kind) << c.name;
    Rect bounds{};
    (void)IGetRect(image, &bounds);
    EXPECT_EQ(bounds.right - bounds.left, c.width) << c.name;
    EXPECT_EQ(bounds.bottom - bounds.top, c.height) << c.name;
    EXPECT_TRUE(Draws(image, c.drawnWidth, c.drawnHeight, c.picture)) << c.name;
    EXPECT_EQ(IRelease(image), 0);
  }
}

TEST_F(PictureFileTest, AnEnhancedMetafileDrawsItsRecords) {
  ImageID image = 0;
  ASSERT_EQ(Import(SolidEmf(0x0000FF), &image), 0);
  // Metafile images take the header's bounds, whose right and bottom are
  // inclusive, as their width and height: 3 x 1 for pixels 0..3 x 0..1.
  Rect bounds{};
  (void)IGetRect(image, &bounds);
  EXPECT_EQ(bounds.right - bounds.left, 3);
  EXPECT_EQ(bounds.bottom - bounds.top, 1);
  EXPECT_TRUE(Draws(image, 3, 1, "RRR\n"));
  EXPECT_EQ(IRelease(image), 0);
}

TEST_F(PictureFileTest, AJPEGBecomesA24BitPicture) {
  const std::string name = folder_ + "/solid.jpg";
  {
    jpeg_fixture::OwnedPath path(name);
    std::vector<uint8_t> pixels(8 * 8 * 3, 0);
    for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 255;
    ASSERT_NE(ZRImageDataToJPEG(path, 100, 8, 8, 24, pixels.data(), nullptr), 0) << "written";
  }
  jpeg_fixture::OwnedPath path(name);
  ImageID image = 0;
  ASSERT_EQ(IGetFile(path, &image, 1), 0);
  EXPECT_EQ(IGetType(image), kPictureImage);
  const std::vector<uint8_t> record = RecordOf(image);
  EXPECT_EQ(platform::LoadBig16(record.data() + 6 + 12), 24u);
  EXPECT_EQ(platform::LoadBig32(record.data() + 6), 8u * 8u * 3u);
  EXPECT_GT(record[6 + 24], 240) << "red";
  EXPECT_LT(record[6 + 25], 16) << "green";
  EXPECT_EQ(IRelease(image), 0);
}

struct FailCase {
  const char *name;
  Bytes bytes;
  MgErr result;  // -1: any error but 0
  bool alert;
};

TEST_F(PictureFileTest, FilesNoReaderTakesFailWithTheAlert) {
  Bmp rle;
  rle.width = 2, rle.height = 2, rle.colours = {kBlack, kWhite}, rle.colours.resize(256), rle.pixels = {0, 1, 1, 0};
  rle.compression = 1;
  Bmp deep = rle;
  deep.compression = 0, deep.depth = 16, deep.colours.clear(), deep.pixels = {0, 0, 0, 0};
  Bmp deep32 = deep;
  deep32.depth = 32;
  Bmp odd = deep;
  odd.depth = 2;
  Bmp shortBits = rle;
  shortBits.compression = 0, shortBits.dropTail = 3;
  Bytes unknownHeader = picture_file_writer::WriteBmp(deep);
  unknownHeader[14] = 64;
  const Bytes wmf = Wmf();
  Bytes tinyEntry = picture_file_writer::WriteClipFile(50000, {{3, {8, 0, 0, 0, 0, 0}}});
  Bytes placeableZeros{0xD7, 0xCD, 0xC6, 0x9A};
  placeableZeros.resize(22 + 18 + 6, 0);
  const std::vector<FailCase> cases{
      // A compressed BMP stops the import at the BMP step.
      {"RLE BMP", picture_file_writer::WriteBmp(rle), kErrArg, true},
      {"BMP bits shorter than the rows", picture_file_writer::WriteBmp(shortBits), kErrArg, true},
      {"BMP of 2 bits", picture_file_writer::WriteBmp(odd), kErrArg, true},
      // 16 and 32 bits are no BMP to the engine: the other readers fail too.
      {"BMP of 16 bits", picture_file_writer::WriteBmp(deep), -1, true},
      {"BMP of 32 bits", picture_file_writer::WriteBmp(deep32), -1, true},
      {"BMP header of 64 bytes", unknownHeader, -1, true},
      {"clipboard 50000 of a bitmap alone", picture_file_writer::WriteClipFile(50000, {{2, {1, 2, 3}}}), -1, true},
      {"clipboard entry shorter than its header", tinyEntry, -1, true},
      {"clipboard entry length past the file",
       picture_file_writer::WriteClipFile(50000, {{3, picture_file_writer::MetaFilePict(wmf), 1000}}), -1, true},
      {"clipboard entry offset past the file",
       picture_file_writer::WriteClipFile(50001, {{14, SolidEmf(0xFF), 0, 0x7FFFFFF0}}), -1, true},
      // A placeable key whose headers the file does not hold, and one whose
      // bits are no metafile.
      {"placeable key alone", Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0}, -1, true},
      {"placeable headers of zeros", placeableZeros, -1, true},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, -1, true},
      {"empty", Bytes{}, -1, true},
  };
  for (const FailCase &c : cases) {
    ImageID image = 99;
    bool alerted = false;
    const MgErr err = Import(c.bytes, &image, &alerted);
    if (c.result == -1)
      EXPECT_NE(err, 0) << c.name;
    else
      EXPECT_EQ(err, c.result) << c.name;
    EXPECT_EQ(image, 0) << c.name;
    EXPECT_EQ(alerted, c.alert) << c.name;
  }
  // Without showAlert the same failure is silent.
  ImageID image = 0;
  bool alerted = true;
  EXPECT_EQ(Import(picture_file_writer::WriteBmp(rle), &image, &alerted, 0), kErrArg);
  EXPECT_FALSE(alerted);
}

TEST_F(PictureFileTest, AMissingFileAndARefusedMetafileShowNoAlert) {
  jpeg_fixture::OwnedPath missing(folder_ + "/none.bmp");
  ImageID image = 0;
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(IGetFile(missing, &image, 1), kErrNotFound); });
  EXPECT_EQ(log.find("WAlert"), std::string::npos);
  // A metafile of empty bounds: the image constructor refuses it (17),
  // which is returned without the alert.
  emf_writer::EmfWriter empty(emf_writer::Rect{0, 0, 0, 0}, emf_writer::Rect{0, 0, 0, 0});
  bool alerted = true;
  EXPECT_EQ(Import(empty.Finish(), &image, &alerted, 1), kErrNoImageRecord);
  EXPECT_FALSE(alerted);
  EXPECT_EQ(image, 0);
}

TEST_F(PictureFileTest, IAddMNGImageWantsAnObject) {
  ImageID image = 0;
  EXPECT_EQ(IAddMNGImage(nullptr, &image), kErrArg);
  auto *object = new MNGImageObj;
  UHandle data = mng_image_fixture::HandleOf(mng_stream_builder::Png(1, 1, mng_stream_builder::Pixels(1, 0xFF0000FF)));
  ASSERT_EQ(object->ReadHandle(data), 0);
  (void)AZDisposeHandle(data);
  ASSERT_EQ(IAddMNGImage(object, &image), 0);
  EXPECT_EQ(IGetType(image), kMNGImage);
  EXPECT_EQ(IRelease(image), 0);
}

TEST_F(PictureFileTest, DIBToDSIMRefusesWhatItCannotHold) {
  struct DibCase {
    const char *name;
    Bytes dib;
    MgErr result;
  };
  auto header = [](uint32_t size, int32_t width, int32_t height, uint16_t bits, uint32_t compression) {
    Bytes b(40, 0);
    std::memcpy(b.data(), &size, 4);
    std::memcpy(b.data() + 4, &width, 4);
    std::memcpy(b.data() + 8, &height, 4);
    b[12] = 1;
    std::memcpy(b.data() + 14, &bits, 2);
    std::memcpy(b.data() + 16, &compression, 4);
    return b;
  };
  Bytes ok = header(40, 1, 1, 24, 0);
  ok.insert(ok.end(), {0, 0, 255, 0});
  const std::vector<DibCase> cases{
      {"one red pixel", ok, 0},
      {"header of 20 bytes", header(20, 1, 1, 24, 0), 16},
      {"16 bits", header(40, 1, 1, 16, 0), 16},
      {"7 bits", header(40, 1, 1, 7, 0), kErrArg},
      {"RLE", header(40, 1, 1, 8, 1), kErrArg},
      {"no bits", header(40, 1, 1, 24, 0), kErrArg},
      {"width 0", header(40, 0, 1, 24, 0), kErrArg},
      {"height past the largest", header(40, 1, 0x7FFFFFFF, 24, 0), kErrArg},
      {"width past the largest", header(40, 0x40000000, 1, 24, 0), kErrArg},
      {"most negative height", header(40, 1, int32_t(0x80000000), 24, 0), kErrArg},
      {"too short for a header", Bytes{40, 0}, 16},
  };
  for (const DibCase &c : cases) {
    ImageID image = 0;
    EXPECT_EQ(DIBToDSIM(&image, c.dib.data(), int32(c.dib.size())), c.result) << c.name;
    if (image) {
      EXPECT_EQ(IRelease(image), 0);
    }
  }
}

TEST_F(PictureFileTest, TheInfoHeaderRoundsTheDepthAndSizesTheRows) {
  struct HeaderCase {
    int32 width, height, depth;
    uint16_t bits;
    uint32_t size;
  };
  const HeaderCase cases[] = {
      {9, 2, 0, 1, 8},    {9, 2, 1, 1, 8},    {9, 2, 2, 4, 16},   {9, 2, 4, 4, 16},   {9, 2, 5, 8, 24},
      {9, 2, 8, 8, 24},   {9, 2, 9, 16, 40},  {9, 2, 15, 16, 40}, {9, 2, 16, 16, 40}, {9, 2, 17, 24, 56},
      {9, 2, 24, 24, 56}, {9, 2, 25, 32, 72}, {9, 2, 32, 32, 72}, {33, 3, 1, 1, 24},  {3, 1, 16, 16, 8},
  };
  for (const HeaderCase &c : cases) {
    platform::BITMAPINFOHEADER header;
    std::memset(&header, 0xEE, sizeof header);
    IFillBitmapInfoHeader(&header, c.width, c.height, c.depth);
    EXPECT_EQ(header.biSize, 40u);
    EXPECT_EQ(header.biWidth, c.width);
    EXPECT_EQ(header.biHeight, c.height);
    EXPECT_EQ(header.biPlanes, 1u);
    EXPECT_EQ(header.biBitCount, c.bits) << c.depth;
    EXPECT_EQ(header.biSizeImage, c.size) << c.width << " x " << c.depth;
    EXPECT_EQ(header.biCompression, 0u);
    EXPECT_EQ(header.biClrUsed, 0u);
  }
}

TEST_F(PictureFileTest, APixmapsBitsAsAPackedDIB) {
  const Rect bounds{0, 0, 1, 2};
  ImageID pixmap = 0;
  ASSERT_EQ(ICreatePixmap(0, &bounds, 24, &pixmap, 0), 0);
  const uint8_t rgb[6] = {255, 0, 0, 0, 0, 255};
  ASSERT_EQ(IPutHostBits(pixmap, 0, 24, &bounds, 6, rgb, 6), 0);
  UPtr dib = IBitmapToDIB(platform::HBITMAP(IValidEntry(pixmap)->words[1]), 0);
  ASSERT_NE(dib, nullptr);
  platform::BITMAPINFOHEADER header;
  std::memcpy(&header, dib, sizeof header);
  EXPECT_EQ(header.biWidth, 2);
  EXPECT_EQ(header.biHeight, 1);
  EXPECT_EQ(header.biBitCount, 24u);
  // B, G, R: red, then blue, padded to 8 bytes.
  EXPECT_EQ(std::vector<uint8_t>(dib + 40, dib + 46), (std::vector<uint8_t>{0, 0, 255, 255, 0, 0}));
  (void)AZDisposePtr(dib);
  EXPECT_EQ(IBitmapToDIB(0, 0), nullptr);
  EXPECT_EQ(IRelease(pixmap), 0);
}

class ClipboardImageTest : public PictureFileTest {
 protected:
  // The formats the clipboard holds, of the three picture formats.
  static std::string Held() {
    std::string held;
    if (platform::IsClipboardFormatAvailable(platform::CF_BITMAP)) held += "bitmap ";
    if (platform::IsClipboardFormatAvailable(platform::CF_PALETTE)) held += "palette ";
    if (platform::IsClipboardFormatAvailable(platform::CF_ENHMETAFILE)) held += "metafile ";
    if (platform::IsClipboardFormatAvailable(platform::CF_TEXT)) held += "text ";
    return held;
  }
  static void PutText() {
    ASSERT_TRUE(platform::OpenClipboard(0));
    (void)platform::EmptyClipboard();
    platform::HANDLE text = platform::GlobalAlloc(platform::GMEM_MOVEABLE, 3);
    std::memcpy(platform::GlobalLock(text), "hi", 3);
    (void)platform::GlobalUnlock(text);
    (void)platform::SetClipboardData(platform::CF_TEXT, text);
    (void)platform::CloseClipboard();
  }
};

TEST_F(ClipboardImageTest, EachKindOfImageFillsItsSlots) {
  const Rect bounds{0, 0, 2, 3};
  ImageID pixmap8 = 0, pixmap24 = 0, picture = 0, metafile = 0;
  ASSERT_EQ(ICreatePixmap(0, &bounds, 8, &pixmap8, 0), 0);
  ASSERT_EQ(ICreatePixmap(0, &bounds, 24, &pixmap24, 0), 0);
  ASSERT_EQ(Import(kHandBmp24, &picture), 0);
  ASSERT_EQ(Import(SolidEmf(0xFF), &metafile), 0);
  struct SlotCase {
    const char *name;
    ImageID image;
    const char *held;
  };
  const SlotCase cases[] = {
      {"8-bit pixmap", pixmap8, "bitmap palette "},
      {"24-bit pixmap", pixmap24, "bitmap "},
      {"metafile", metafile, "metafile "},
      {"picture", picture, ""},
  };
  for (const SlotCase &c : cases) {
    PutText();
    const uint32_t before = platform::GetClipboardSequenceNumber();
    EXPECT_EQ(ISetClipboard(c.image), 0) << c.name;
    EXPECT_EQ(Held(), c.held) << c.name;
    EXPECT_GT(platform::GetClipboardSequenceNumber(), before) << c.name;
    EXPECT_FALSE(WClipboardChanged()) << c.name << ": the tracker is current";
  }
  // The bitmap on the clipboard is a copy: 3 x 2 at the pixmap's depth.
  ASSERT_EQ(ISetClipboard(pixmap24), 0);
  ASSERT_TRUE(platform::OpenClipboard(0));
  platform::BITMAP info{};
  EXPECT_NE(platform::GetObject(platform::GetClipboardData(platform::CF_BITMAP), sizeof info, &info), 0);
  EXPECT_NE(platform::GetClipboardData(platform::CF_BITMAP), IValidEntry(pixmap24)->words[1]);
  (void)platform::EmptyClipboard();
  (void)platform::CloseClipboard();
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmHeight, 2);
  for (ImageID image : {pixmap8, pixmap24, picture, metafile}) EXPECT_EQ(IRelease(image), 0);
  ImageID none = 5;
  EXPECT_EQ(IGetClipboard(&none), kErrNotFound);
  EXPECT_EQ(none, 0);
}

}  // namespace
}  // namespace picture_files_test
