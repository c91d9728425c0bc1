// Output buffers over a growing handle and over a file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/output_buf.h"
#include "zr/path.h"

namespace {
// Checks that bytes written through the pointer Reserve returns end up, in order, in a growing
// handle or in a file. Each block is filled before the next Reserve, because a later reservation
// may move the handle or write the earlier block out. SetUp must run first: it stores the
// temporary folder that MakePath and SizeOf both prefix to the names they are given.
class OutputBufFileTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
  }
  Path MakePath(const std::string &name) {
    const std::string text = folder_ + "/" + name;
    Path p = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p), kErrNone);
    return p;
  }
  // Gives -1 when stat fails, so a file that does not exist is told apart from an empty one, whose
  // size is 0.
  int64_t SizeOf(const std::string &name) {
    struct stat info;
    return stat((folder_ + "/" + name).c_str(), &info) == 0 ? int64_t(info.st_size) : -1;
  }
  std::string folder_;
};

TEST_F(OutputBufFileTest, HandleBufferCollectsEveryReservation) {
  HandleOutputBuf out(0);
  MgErr err = -1;
  for (int i = 0; i < 100; ++i) {
    UPtr at = out.Reserve(10, &err);
    ASSERT_NE(at, nullptr);
    ASSERT_EQ(err, kErrNone);
    // Neighbouring blocks get different letters (block 27 is all 'b'), so a block that lands in
    // the wrong place fails the check on last bytes below.
    memset(at, 'a' + i % 26, 10);
  }
  // A reservation of zero bytes returns nullptr even on success; only err tells it from a failure.
  EXPECT_EQ(out.Reserve(0, &err), nullptr);
  EXPECT_EQ(err, kErrNone);
  EXPECT_EQ(out.Position(), 1000);
  UHandle h = out.GetHandle(true);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(AZGetHandleSize(h), 1000);
  for (int i = 0; i < 100; ++i) EXPECT_EQ((*h)[i * 10 + 9], 'a' + i % 26);
  AZDisposeHandle(h);
}

TEST_F(OutputBufFileTest, HandleBufferKeepsItsHandleUntilTaken) {
  auto *out = new HandleOutputBuf(4);
  MgErr err = -1;
  memcpy(out->Reserve(3, &err), "abc", 3);
  UHandle lent = out->GetHandle(false);
  ASSERT_NE(lent, nullptr);
  EXPECT_EQ(AZGetHandleSize(lent), 3);
  // Still the buffer's: it grows on and is disposed with it.
  memcpy(out->Reserve(5000, &err), std::string(5000, 'z').data(), 5000);
  EXPECT_EQ(err, kErrNone);
  UHandle taken = out->GetHandle(true);
  ASSERT_NE(taken, nullptr);
  // 3 + 5000 bytes: the handle lent out earlier did not stop the buffer from growing.
  EXPECT_EQ(AZGetHandleSize(taken), 5003);
  EXPECT_EQ(memcmp(*taken, "abcz", 4), 0);
  // Once taken, the buffer has no handle: 1 from then on.
  EXPECT_EQ(out->Reserve(1, &err), nullptr);
  EXPECT_EQ(err, kErrArg);
  // The destructor reports the error kept from the failed Reserve, so the delete has to happen
  // inside the capture.
  std::string log = CaptureDebugOutput([&] { delete out; });
  EXPECT_NE(log.find("HandleOutputBuf finished with 1 error"), std::string::npos) << log;
  AZDisposeHandle(taken);
}

TEST_F(OutputBufFileTest, FileBufferWritesOneReservationLate) {
  Path p = MakePath("out.bin");
  {
    FileOutputBuf out(p);
    MgErr err = -1;
    memcpy(out.Reserve(5, &err), "hello", 5);
    EXPECT_EQ(err, kErrNone);
    EXPECT_EQ(SizeOf("out.bin"), 0);  // nothing written yet
    // Asking for the next block is what writes the previous one, so the file grows by the 5 bytes
    // of "hello" while these 10000 stay pending.
    UPtr big = out.Reserve(10000, &err);  // larger than the first buffer
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(SizeOf("out.bin"), 5);
    memset(big, 'x', 10000);
    memcpy(out.Reserve(2, &err), "!!", 2);
    EXPECT_EQ(out.Position(), 10007);
  }
  // Read after the scope ends, because the destructor writes the last reservation: 5 + 10000 + 2
  // bytes.
  EXPECT_EQ(SizeOf("out.bin"), 10007);
  const std::string text = ReadFile(folder_ + "/out.bin");
  EXPECT_EQ(text.substr(0, 6), "hellox");
  EXPECT_EQ(text.substr(10005), "!!");
  FDestroyPath(&p);
}

TEST_F(OutputBufFileTest, FileBufferOverAnOpenFileLeavesItOpen) {
  Path p = MakePath("open.bin");
  File f = nullptr;
  ASSERT_EQ(FCreateAlways(&f, p, 0644, kAccessReadWrite, kDenyNone, nullptr), kErrNone);
  {
    FileOutputBuf out(f);
    MgErr err = -1;
    memcpy(out.Reserve(3, &err), "abc", 3);
    EXPECT_EQ(out.Close(), kErrNone);
  }
  int32 actual = 0;
  // This succeeds only if Close left f open, and "abcd" shows that the file position stayed just
  // after the buffer's bytes.
  EXPECT_EQ(FMWrite(f, 1, &actual, "d"), kErrNone);
  EXPECT_EQ(FMClose(f), kErrNone);
  EXPECT_EQ(ReadFile(folder_ + "/open.bin"), "abcd");
  FDestroyPath(&p);
}

TEST_F(OutputBufFileTest, FileBufferThatCannotCreateItsFileKeepsTheError) {
  Path p = MakePath("missing/out.bin");
  std::string log = CaptureDebugOutput([&] {
    FileOutputBuf out(p);
    MgErr err = -1;
    EXPECT_EQ(out.Reserve(4, &err), nullptr);
    EXPECT_EQ(err, kErrNotFound);
    // Even an empty reservation reports the stored error, unlike one on a healthy buffer.
    EXPECT_EQ(out.Reserve(0, &err), nullptr);
    EXPECT_EQ(err, kErrNotFound);
  });
  EXPECT_NE(log.find("FileOutputBuf finished with 7 error"), std::string::npos) << log;
  FDestroyPath(&p);
}
}  // namespace
