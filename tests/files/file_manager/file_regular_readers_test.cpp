// The engine's own readers of whole files open regular files only, and
// their opens never wait: a FIFO put where a resource file, a menu file or
// a library member is expected is refused at once instead of stopping the
// engine until someone writes to it.
#include <sys/stat.h>

#include <functional>

#include "tests/files/file_manager/file_fixture.h"
#include "tests/support/fifo_guard.h"
#include "zr/app.h"
#include "zr/resources.h"
#include "zr/streams.h"

namespace {
class RegularReaderTest : public FileTest {};

TEST_F(RegularReaderTest, FMOpenRegularOpensARegularFileAndRefusesOthers) {
  Write("plain.txt", "plain");
  File file = nullptr;
  ASSERT_EQ(FMOpenRegular(&file, P("plain.txt"), kAccessRead, kDenyNone), kErrNone);
  char buffer[6] = {};
  EXPECT_EQ(FMRead(file, 5, nullptr, reinterpret_cast<UPtr>(buffer)), kErrNone);
  EXPECT_STREQ(buffer, "plain");
  EXPECT_EQ(FMClose(file), kErrNone);

  ASSERT_EQ(mkdir(Native("folder").c_str(), 0755), 0);
  EXPECT_EQ(FMOpenRegular(&file, P("folder"), kAccessRead, kDenyNone), kErrDenied);
  EXPECT_EQ(file, nullptr);
  EXPECT_EQ(FMOpenRegular(&file, P("missing"), kAccessRead, kDenyNone), kErrNotFound);
  // Truncating is no reader's business.
  EXPECT_EQ(FMOpenRegular(&file, P("plain.txt"), kAccessWriteTruncate, kDenyNone), kErrArg);
  EXPECT_EQ(Read("plain.txt"), "plain");
}

TEST_F(RegularReaderTest, NoReaderWaitsOnAFifo) {
  const std::string fifo = Native("pipe.rsrc");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::vector<std::pair<const char *, std::function<MgErr()>>> readers = {
      {"FMOpenRegular",
       [&] {
         File file = nullptr;
         const MgErr err = FMOpenRegular(&file, P("pipe.rsrc"), kAccessRead, kDenyNone);
         if (file) {
           EXPECT_EQ(FMClose(file), kErrNone);
         }
         return err;
       }},
      {"ROpenFile for reading",
       [&] {
         ResRefnum refnum = 0;
         const MgErr err = ROpenFile(P("pipe.rsrc"), 1, &refnum, nullptr, nullptr);
         if (refnum) {
           EXPECT_EQ(RCloseFile(refnum), kErrNone);
         }
         return err;
       }},
      {"ROpenFile for writing",
       [&] {
         ResRefnum refnum = 0;
         const MgErr err = ROpenFile(P("pipe.rsrc"), 0, &refnum, nullptr, nullptr);
         if (refnum) {
           EXPECT_EQ(RCloseFile(refnum), kErrNone);
         }
         return err;
       }},
      {"FileInputBuf",
       [&] {
         FileInputBuf input(P("pipe.rsrc"));
         return input.Size() < 0 ? kErrArg : kErrNone;
       }},
      {"IsRunTimeMenuFile", [&] { return IsRunTimeMenuFile(P("pipe.rsrc")) ? kErrNone : kErrArg; }},
  };
  for (const auto &[name, read] : readers) {
    MgErr err = kErrNone;
    ExpectEndsWithoutWaitingOn(fifo, [&] { err = read(); }, name);
    EXPECT_EQ(err, kErrArg) << name;
  }
}
}  // namespace
