// Font tests that read fonts from a resource file: the font manager and
// the resource manager started, and one scratch file written from a
// builder and opened read-only.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fixtures/rsrc_builder.h"
#include "tests/support/child_process.h"
#include "tests/ui/fonts/font_fixture.h"
#include "zr/path.h"
#include "zr/resources.h"

class FontResourceTest : public FontTest {
 protected:
  void SetUp() override {
    FontTest::SetUp();
    ASSERT_EQ(RMgrInit(), kErrNone);
    folder_ = MakeTempFolder();
  }
  void TearDown() override {
    for (ResRefnum file : files_) EXPECT_EQ(RCloseFile(file), kErrNone);
    std::filesystem::remove_all(folder_);
    FontTest::TearDown();
  }
  // Writes and opens another file; it becomes file_.
  void Open(const RsrcBuilder &builder) {
    const std::string path = folder_ + "/fonts" + std::to_string(files_.size()) + ".rsrc";
    const Bytes bytes = builder.Build();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
    Path p = nullptr;
    ASSERT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(path.data()), int32(path.size()), &p), kErrNone);
    file_ = 0;
    const MgErr err = ROpenFile(p, kResOpenReadOnly, &file_, nullptr, nullptr);
    FDestroyPath(&p);
    ASSERT_EQ(err, kErrNone);
    files_.push_back(file_);
  }
  std::string folder_;
  ResRefnum file_ = 0;
  std::vector<ResRefnum> files_;
};
