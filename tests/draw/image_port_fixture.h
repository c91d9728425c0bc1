// Tests of drawing into images over a window port: the image fixture
// with the engine's own temporary folder (metafile ports record into it),
// a home of the tests' own, the drawing manager and a window made the
// port, and helpers that make the images drawn into.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/draw/image_drawing_fixture.h"
#include "tests/support/engine_setup.h"
#include "tests/support/scratch_home.h"
#include "zr/files.h"
#include "zr/pens.h"
#include "zr/special_folders.h"

namespace image_port_fixture {

inline void Paint(const Rect &rect, DColor colour) {
  DSelectNormPen(colour, colour);
  DPaintRect(&rect);
}

class ImagePortTest : public image_drawing_fixture::ManagedImageDrawTest {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/zr-image-ports-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    scratch_ = folder;
    home_.emplace(scratch_);
    EnsureManagerCore();
    ASSERT_EQ(SetUpLibraryFolders(nullptr), kErrNone);
    ManagedImageDrawTest::SetUp();
  }
  void TearDown() override {
    ManagedImageDrawTest::TearDown();
    EXPECT_EQ(DisposeSpecialDirs(), kErrNone);
    home_.reset();
    std::filesystem::remove_all(scratch_);
  }

  static std::string TempFolder() {
    Path folder = FEmptyPath(nullptr);
    char text[1024] = "";
    EXPECT_EQ(FGetTempDirCopy(folder), kErrNone);
    EXPECT_EQ(FPathToNativeText(folder, text, sizeof text, 0), kErrNone);
    FDestroyPath(&folder);
    return text;
  }
  static bool InTemp(const char *name) { return std::filesystem::exists(TempFolder() + "/" + name); }

  ImageID Pixmap(const Rect &bounds) {
    ImageID image = PixmapOf(bounds, 32, {}, 0);
    IOpen(image, &save_);
    Paint(bounds, 0xFFFFFF);
    (void)IClose(image, &save_);
    return image;
  }
  ImageID Metafile() {
    const Rect rect{0, 0, 9, 9};
    ImageID image = 0;
    EXPECT_EQ(ICreatePCMetaFile(window_, 0, 0, &image, &rect), kErrNone);
    return image;
  }
  ImageID Picture(UHandle picture = nullptr) {
    const Rect rect{0, 0, 20, 20};
    ImageID image = 0;
    EXPECT_EQ(ICreatePict(window_, &rect, 0, picture, 0, &image), kErrNone);
    return image;
  }

  std::string scratch_;
  std::optional<ScratchHome> home_;
  ImagePortSave save_{};
};

}  // namespace image_port_fixture
