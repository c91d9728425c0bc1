// Metafile images saved to files, and old-style metafiles taken in as
// enhanced ones through the picture frame of 3000 x 3000 hundredths of a
// millimetre.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/metafile.h"
#include "tests/draw/image_fixture.h"
#include "tests/support/wmf_writer.h"

namespace {
using image_fixture::ImageTest;

// A folder of its own, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    // mkdtemp writes the unique name over the six X's in place, so the template has to be a
    // writable array and not a string literal.
    char name[] = "/tmp/zr-metafile-images-XXXXXX";
    folder_ = mkdtemp(name) ? name : "";
  }
  ~Scratch() {
    // An empty name marks a folder that could not be made; then there is nothing to remove.
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  std::string File(const std::string &name) const { return folder_ + "/" + name; }

 private:
  std::string folder_;
};

// A file that cannot be opened reads as an empty vector, so a comparison with the expected bytes
// fails instead of stopping the test.
std::vector<uInt8> FileBytes(const std::string &name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uInt8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(ImageTest, AMetafileImageIsSavedAsItsBytes) {
  Scratch scratch;
  // Built from the same arguments as the metafile handle below, so these are the bytes the saved
  // file must hold.
  const std::vector<uInt8> bytes = image_fixture::MetafileBytes(0, 0, 9, 9);
  ImageID image = 0;
  ASSERT_EQ(ICreatePCMetaFile(0, 8, image_fixture::MakeMetafile(0, 0, 9, 9), &image, nullptr), kErrNone);
  const std::string name = scratch.File("saved.emf");
  EXPECT_EQ(ISaveEMFToFile(image, name.c_str()), kErrNone);
  EXPECT_EQ(FileBytes(name), bytes);
  // A folder that does not exist cannot take it.
  EXPECT_EQ(ISaveEMFToFile(image, scratch.File("none/saved.emf").c_str()), kErrMemFull);
  EXPECT_EQ(IRelease(image), kErrNone);
  EXPECT_EQ(FileBytes(name), bytes) << "the saved file outlives the image";

  // Only a metafile image is saved.
  const Rect bounds{0, 0, 2, 2};
  ImageID pixmap = 0;
  ASSERT_EQ(ICreatePixmap(0, &bounds, 32, &pixmap, 0), kErrNone);
  EXPECT_EQ(ISaveEMFToFile(pixmap, scratch.File("pixmap.emf").c_str()), kErrMemFull);
  // The refusal has to come before the file is created: not even an empty one may be left.
  EXPECT_FALSE(std::filesystem::exists(scratch.File("pixmap.emf")));
  EXPECT_EQ(IRelease(pixmap), kErrNone);
}

TEST_F(ImageTest, AnOldStyleMetafileBecomesAnEnhancedOneOfTheWholeFrame) {
  Scratch scratch;
  wmf_writer::WmfWriter writer;
  // The box keeps a margin of 10 in a window of 100. A frame fitted to the drawing would run from
  // about 300 to 2700, so 0 to 3000 below shows that the whole picture frame is taken.
  writer.SetMapMode(platform::MM_ANISOTROPIC).SetWindowExt(100, 100).Rectangle(10, 10, 90, 90);
  const wmf_writer::Bytes wmf = writer.Build();
  const std::string name = scratch.File("old.wmf");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before GetMetaFileA opens it.
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char *>(wmf.data()), std::streamsize(wmf.size()));
  const platform::HMETAFILE old = platform::GetMetaFileA(name.c_str());
  ASSERT_NE(old, 0u);
  const auto converted = platform::HENHMETAFILE(WMFToEMF(old));
  ASSERT_NE(converted, 0u);
  platform::ENHMETAHEADER header{};
  ASSERT_EQ(platform::GetEnhMetaFileHeader(converted, sizeof header, &header), sizeof header);
  EXPECT_EQ(header.rclFrame.left, 0);
  EXPECT_EQ(header.rclFrame.top, 0);
  EXPECT_EQ(header.rclFrame.right, 3000);
  EXPECT_EQ(header.rclFrame.bottom, 3000);
  EXPECT_TRUE(platform::DeleteEnhMetaFile(converted));
  // The old handle is still valid after the conversion, so the caller deletes both metafiles.
  EXPECT_TRUE(platform::DeleteMetaFile(old));
  EXPECT_EQ(WMFToEMF(0), 0u) << "no metafile";
}
}  // namespace
