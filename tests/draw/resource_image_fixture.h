// Tests of images loaded from resource files: the image drawing fixture,
// the resource manager started, and resource files written by the
// builder into a scratch folder, opened and closed again for each test.
#pragma once

#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"
#include "tests/draw/image_drawing_fixture.h"
#include "tests/draw/png_fixture.h"
#include "zr/files.h"
#include "zr/resources.h"

namespace resource_image_fixture {

class ResourceImageTest : public image_drawing_fixture::ImageDrawTest {
 protected:
  void SetUp() override {
    ImageDrawTest::SetUp();
    // What the resource manager keeps for the run is not the test's.
    const image_fixture::Counts started = image_fixture::ReadCounts();
    ASSERT_EQ(RMgrInit(), kErrNone);
    const image_fixture::Counts after = image_fixture::ReadCounts();
    before_.az += after.az - started.az;
    before_.ds += after.ds - started.ds;
  }
  void TearDown() override {
    for (ResRefnum r : opened_) EXPECT_EQ(RCloseFile(r), kErrNone);
    opened_.clear();
    ImageDrawTest::TearDown();
  }

  // The bytes as a resource file, opened (mode 0: for writing too).
  ResRefnum OpenBytes(const Bytes &bytes, int32 mode = kResOpenReadOnly) {
    const std::string name = scratch_.File("images" + std::to_string(++files_) + ".rsrc");
    png_fixture::WriteBytesToFile(name, bytes);
    return OpenName(name, mode);
  }
  ResRefnum OpenName(const std::string &name, int32 mode) {
    Path path = nullptr;
    EXPECT_EQ(FNativeTextToPath(name.c_str(), &path), kErrNone);
    ResRefnum r = 0;
    EXPECT_EQ(ROpenFile(path, mode, &r, nullptr, nullptr), kErrNone) << name;
    FDestroyPath(&path);
    if (r) opened_.push_back(r);
    return r;
  }
  void CloseFile(ResRefnum r) {
    for (auto it = opened_.begin(); it != opened_.end(); ++it)
      if (*it == r) {
        opened_.erase(it);
        break;
      }
    EXPECT_EQ(RCloseFile(r), kErrNone);
  }
  std::string ScratchFile(const std::string &name) const { return scratch_.File(name); }

  // The bytes an icon entry's data handle holds.
  static Bytes IconBytes(ImageID image) {
    const UHandle h = IHandleWord(IValidEntry(image), 0);
    return h ? Bytes(*h, *h + AZGetHandleSize(h)) : Bytes();
  }

 private:
  png_fixture::Scratch scratch_;
  std::vector<ResRefnum> opened_;
  int files_ = 0;
};

}  // namespace resource_image_fixture
