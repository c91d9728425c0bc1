// Reading, writing, positioning and the end of file.
#include <unistd.h>

#include <string>

#include "tests/support/failing_outputs.h"
#include "tests/files/file_manager/file_fixture.h"

namespace {
class OpenFileTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Write("f", "0123456789");
    ASSERT_EQ(FMOpen(&file_, P("f"), kAccessReadWrite, kDenyAll), 0);
  }
  void TearDown() override {
    if (file_) {
      EXPECT_EQ(FMClose(file_), 0);
    }
    FileTest::TearDown();
  }
  int32 Tell() {
    int32 at = -1;
    EXPECT_EQ(FMTell(file_, &at), 0);
    return at;
  }
  File file_ = nullptr;
};

TEST_F(OpenFileTest, SeekStopsAtBothEnds) {
  struct {
    int32 start, offset, mode;
    MgErr result;
    int32 position;
  } rows[] = {
      {0, 11, kSeekFromStart, 4, 10},  // size + 1: at the end, 4
      {5, -1, kSeekFromStart, 4, 0},   // before the start: at 0, 4
      {0, 10, kSeekFromStart, 0, 10},
      {7, 0, kSeekFromStart, 0, 0},
      {0, 0, kSeekFromEnd, 0, 10},
      {0, -3, kSeekFromEnd, 0, 7},
      {0, 1, kSeekFromEnd, 4, 10},
      {0, -11, kSeekFromEnd, 4, 0},
      {7, 2, kSeekFromCurrent, 0, 9},
      {9, 5, kSeekFromCurrent, 4, 10},
      {3, -4, kSeekFromCurrent, 4, 0},
      {6, 0, kSeekFromCurrent, 0, 6},
  };
  for (const auto &row : rows) {
    ASSERT_EQ(FMSeek(file_, row.start, kSeekFromStart), 0);
    EXPECT_EQ(FMSeek(file_, row.offset, row.mode), row.result) << row.start << " " << row.offset << " " << row.mode;
    EXPECT_EQ(Tell(), row.position) << row.start << " " << row.offset << " " << row.mode;
  }
}

TEST_F(OpenFileTest, ShortReadGives4WithTheCountRead) {
  ASSERT_EQ(FMSeek(file_, 6, kSeekFromStart), 0);
  uInt8 buffer[16] = {};
  int32 actual = -1;
  EXPECT_EQ(FMRead(file_, 10, &actual, buffer), 4);
  EXPECT_EQ(actual, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 4), "6789");
  EXPECT_EQ(FMRead(file_, 1, &actual, buffer), 4);
  EXPECT_EQ(actual, 0);
  ASSERT_EQ(FMSeek(file_, 0, kSeekFromStart), 0);
  EXPECT_EQ(FMRead(file_, 3, nullptr, buffer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 3), "012");
  EXPECT_EQ(FMRead(file_, -1, &actual, buffer), 1);
  EXPECT_EQ(FMRead(nullptr, 1, &actual, buffer), 1);
}

TEST_F(OpenFileTest, WriteAtThePosition) {
  int32 actual = -1;
  EXPECT_EQ(FMWrite(file_, 0, &actual, nullptr), 0);
  EXPECT_EQ(actual, 0);
  ASSERT_EQ(FMSeek(file_, 8, kSeekFromStart), 0);
  ASSERT_EQ(FMWrite(file_, 4, &actual, "abcd"), 0);
  EXPECT_EQ(actual, 4);
  EXPECT_EQ(Tell(), 12);
  int32 size = 0;
  ASSERT_EQ(FGetEOF(file_, &size), 0);
  EXPECT_EQ(size, 12);
  EXPECT_EQ(FFlush(file_), 0);
  EXPECT_EQ(FFlush(nullptr), 1);
  EXPECT_EQ(Read("f"), "01234567abcd");
}

TEST_F(OpenFileTest, SetEOFMovesOnlyAPositionPastTheNewEnd) {
  ASSERT_EQ(FMSeek(file_, 8, kSeekFromStart), 0);
  ASSERT_EQ(FSetEOF(file_, 5), 0);
  EXPECT_EQ(Tell(), 5);
  ASSERT_EQ(FMSeek(file_, 2, kSeekFromStart), 0);
  ASSERT_EQ(FSetEOF(file_, 20), 0);
  EXPECT_EQ(Tell(), 2);
  int32 size = 0;
  ASSERT_EQ(FGetEOF(file_, &size), 0);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(FSetEOF(file_, -1), 1);
  EXPECT_EQ(Read("f"), std::string("01234") + std::string(15, '\0'));
}

TEST_F(OpenFileTest, ReadOnlyOpenRefusesWrites) {
  File reader = nullptr;
  ASSERT_EQ(FMClose(file_), 0);
  file_ = nullptr;
  ASSERT_EQ(FMOpen(&reader, P("f"), kAccessRead, kDenyNone), 0);
  int32 actual = -1;
  EXPECT_EQ(FMWrite(reader, 1, &actual, "x"), 1);  // a descriptor not open for writing
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(FMClose(reader), 0);
}

TEST_F(FileTest, AFailedWriteAnswersItsErrorWithNothingWritten) {
  // A full disk is error 9; a pipe whose reader went away is no fault of
  // a kind of its own and answers 6.
  const int closedPipe = LinkFailingOutputs(Native("full"), Native("closed"));
  ASSERT_GE(closedPipe, 0);
  const struct {
    const char *file;
    MgErr answer;
  } cases[] = {{"full", 9}, {"closed", 6}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.file);
    File file = nullptr;
    ASSERT_EQ(FMOpen(&file, P(c.file), kAccessWrite, kDenyNone), 0);
    int32 actual = -1;
    EXPECT_EQ(FMWrite(file, 4, &actual, "abcd"), c.answer);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(FMClose(file), 0);
  }
  close(closedPipe);
}

TEST_F(OpenFileTest, RangeLocks) {
  EXPECT_EQ(FLockOrUnlockRange(file_, kSeekFromStart, 2, 4, 1), 0);
  EXPECT_EQ(FLockOrUnlockRange(file_, kSeekFromStart, 2, 4, 0), 0);
  EXPECT_EQ(FLockOrUnlockRange(file_, kSeekFromEnd, -20, 4, 1), 1);
  EXPECT_EQ(FLockOrUnlockRange(nullptr, kSeekFromStart, 0, 1, 1), 1);
}
}  // namespace
