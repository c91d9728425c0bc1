// The application file's trailer read from a named file: the last 16
// bytes, their words big-endian; files without a version-4 trailer, short
// files, missing ones and a FIFO in the file's place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/fifo_guard.h"
#include "zr/app_file.h"

namespace {

// Each test works in a temporary folder of its own, which `TearDown` removes with all its
// contents, so a file or FIFO one test leaves cannot reach the next.
class AppFileTrailerTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTempFolder();
    // A fatal failure here keeps the test body from running. With an empty `folder_`, the name
    // `folder_ + "/app"` would become "/app" in the root directory.
    ASSERT_FALSE(folder_.empty());
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

  std::string folder_;
};

TEST_F(AppFileTrailerTest, ReadsTheLast16BytesOfTheFile) {
  // The literal is split because a hex escape takes every hex digit that follows it: in "\x7fELF"
  // the E would become part of the escape. The joined text is 19 bytes long, which is the 0x13
  // that several trailers below give as their offset.
  const std::string host =
      "\x7f"
      "ELF launcher image";
  struct Case {
    const char *what;
    std::string bytes;
    MgErr err;
    uInt32 version, flags, offset;
  };
  // The explicit lengths keep the NUL bytes, at which a plain literal would end. The "no trailer"
  // row expects the last 16 of the host's 19 bytes, read as words: "F la", then "unch" =
  // 0x756E6368 as version, "er i" = 0x65722069 as flags and "mage" = 0x6D616765 as offset.
  const Case cases[] = {
      {"built application", host + std::string("APPB\0\0\0\x04\0\0\0\x05\0\0\0\x13", 16), kErrNone, 4, 5, 19},
      {"trailer alone", std::string("APPB\0\0\0\x04\x80\0\0\x01\xff\xff\xff\xff", 16), kErrNone, 4, 0x80000001u,
       0xFFFFFFFFu},
      {"another version", host + std::string("APPB\0\0\0\x03\0\0\0\x01\0\0\0\x13", 16), 101, 3, 1, 19},
      {"another tag", host + std::string("APPX\0\0\0\x04\0\0\0\x01\0\0\0\x13", 16), 101, 4, 1, 19},
      {"no trailer", host, 101, 0x756E6368u, 0x65722069u, 0x6D616765u},
      {"shorter than a trailer", std::string("APPB\0\0\0\x04", 8), kErrArg, 0, 0, 0},
  };
  for (const Case &c : cases) {
    const std::string name = folder_ + "/app";
    WriteFile(name, c.bytes);
    AppFileTrailer trailer{};
    EXPECT_EQ(ReadAppFileTrailerOf(name.c_str(), &trailer), c.err) << c.what;
    // After error 101 the fields are still compared, since the words were read and only then
    // refused. With `kErrArg` there are no words to compare.
    if (c.err == kErrArg) continue;
    EXPECT_EQ(trailer.version, c.version) << c.what;
    EXPECT_EQ(trailer.flags, c.flags) << c.what;
    EXPECT_EQ(trailer.offset, c.offset) << c.what;
  }
  AppFileTrailer trailer{};
  EXPECT_EQ(ReadAppFileTrailerOf((folder_ + "/missing").c_str(), &trailer), kErrArg);
  EXPECT_EQ(ReadAppFileTrailerOf(folder_.c_str(), &trailer), kErrArg);  // a folder
}

TEST_F(AppFileTrailerTest, AFifoInPlaceOfTheFileIsNeverWaitedOn) {
  const std::string fifo = folder_ + "/app";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ExpectEndsWithoutWaitingOn(
      fifo,
      [&] {
        AppFileTrailer trailer{};
        // A plain open of a FIFO for reading blocks until a writer comes, and none comes here, so
        // the reader has to refuse it without such a wait.
        EXPECT_EQ(ReadAppFileTrailerOf(fifo.c_str(), &trailer), kErrArg);
      },
      "the trailer reader");
}

}  // namespace
