// Windows metafile handles: read from files, their bytes given back,
// deleted; files that hold no Windows metafile give none.
#include <filesystem>

#include "platform/metafile.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/child_process.h"
#include "tests/support/wmf_writer.h"

namespace metafile_wmf_handles_test {
using namespace platform;
using WmfHandlesTest = gdi_test_kit::GdiTest;
using wmf_writer::WmfWriter;

// Owns a new temporary folder for the length of one test: the constructor makes it and the
// destructor removes it with whatever Write left inside.
class Folder {
 public:
  Folder() : path_(MakeTempFolder()) {}
  ~Folder() { std::filesystem::remove_all(path_); }
  // Answers the full path of the file, so a call can stand directly inside GetMetaFileA. The
  // string is built from a range and not from a C string, so zero bytes in the metafile reach the
  // file.
  std::string Write(const char *name, const wmf_writer::Bytes &bytes) const {
    const std::string file = path_ + "/" + name;
    WriteFile(file, std::string(bytes.begin(), bytes.end()));
    return file;
  }
  const std::string &Path() const { return path_; }

 private:
  std::string path_;
};

TEST_F(WmfHandlesTest, AFileGivesAMetafileOfItsBytes) {
  Folder folder;
  WmfWriter w;
  w.SetMapMode(MM_ANISOTROPIC).SetWindowExt(100, 50).MoveTo(1, 2).LineTo(30, 40);
  const wmf_writer::Bytes bytes = w.Build();
  // Four bytes follow the metafile here while its header still states the old size, so both files
  // must give back the same bytes.
  wmf_writer::Bytes trailing = bytes;
  trailing.insert(trailing.end(), {1, 2, 3, 4});
  // Live objects are compared with this count, so the test does not depend on how many exist
  // beforehand.
  const int before = GdiLiveObjects(OBJ_METAFILE);
  const std::vector<const wmf_writer::Bytes *> files{&bytes, &trailing};
  for (const wmf_writer::Bytes *file : files) {
    const HMETAFILE metafile = GetMetaFileA(folder.Write("picture.wmf", *file).c_str());
    ASSERT_NE(metafile, 0u);
    EXPECT_EQ(GetObjectType(metafile), OBJ_METAFILE);
    EXPECT_EQ(GdiLiveObjects(OBJ_METAFILE), before + 1);
    ASSERT_EQ(GetMetaFileBitsEx(metafile, 0, nullptr), bytes.size()) << "the header's size, not the file's";
    wmf_writer::Bytes back(bytes.size());
    EXPECT_EQ(GetMetaFileBitsEx(metafile, uint32_t(back.size()), back.data()), bytes.size());
    EXPECT_EQ(back, bytes);
    // Ten bytes of 0xAA with room for six asked: bytes 0 to 5 are overwritten and byte 6 must keep
    // its filler.
    wmf_writer::Bytes part(10, 0xAA);
    EXPECT_EQ(GetMetaFileBitsEx(metafile, 6, part.data()), 6u);
    EXPECT_EQ(wmf_writer::Bytes(part.begin(), part.begin() + 6), wmf_writer::Bytes(bytes.begin(), bytes.begin() + 6));
    EXPECT_EQ(part[6], 0xAA) << "nothing past the size given";
    EXPECT_TRUE(DeleteMetaFile(metafile));
    // The handle is dead after the first deletion, so a second one fails and the size query
    // answers 0.
    EXPECT_FALSE(DeleteMetaFile(metafile));
    EXPECT_EQ(GetMetaFileBitsEx(metafile, 0, nullptr), 0u);
  }
  EXPECT_EQ(GdiLiveObjects(OBJ_METAFILE), before);
}

TEST_F(WmfHandlesTest, FilesOfNoWindowsMetafileGiveNone) {
  Folder folder;
  WmfWriter w;
  w.MoveTo(1, 2);
  const wmf_writer::Bytes plain = w.Build();
  // Two bytes short of the size that the header still states.
  wmf_writer::Bytes truncated(plain.begin(), plain.end() - 2);
  struct Case {
    const char *what;
    std::string file;
  } cases[] = {
      // The placeable header is for the caller to take off.
      {"placeable", folder.Write("placeable.wmf", w.Placeable(0, 0, 100, 100, 1440))},
      {"truncated", folder.Write("truncated.wmf", truncated)},
      {"empty", folder.Write("empty.wmf", {})},
      {"missing", folder.Path() + "/missing.wmf"},
      {"a folder", folder.Path()},
  };
  for (const Case &c : cases) EXPECT_EQ(GetMetaFileA(c.file.c_str()), 0u) << c.what;
  EXPECT_EQ(GetMetaFileA(nullptr), 0u);
  // A handle of another type is no Windows metafile.
  const HBRUSH brush = CreateSolidBrush(0);
  EXPECT_EQ(GetMetaFileBitsEx(brush, 0, nullptr), 0u);
  EXPECT_FALSE(DeleteMetaFile(brush));
  // Deleting the brush still succeeds, which shows that the refused DeleteMetaFile left it alive.
  EXPECT_TRUE(DeleteObject(brush));
}
}  // namespace metafile_wmf_handles_test
