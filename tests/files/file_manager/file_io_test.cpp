// Reading, writing, positioning and the end of file.
#include <unistd.h>

#include <string>

#include "tests/support/failing_outputs.h"
#include "tests/files/file_manager/file_fixture.h"

namespace {
// Exercises a File through seeks, reads, writes, appends, resizes and range locks, judging each
// call by its error code, the count it reports and the position it leaves. The fixture writes ten
// digits to "f" and opens it for reading and writing with all sharing denied. A test that needs
// another open of that file therefore closes file_ first, or builds on plain FileTest and makes
// its own opens. Position is state of the open, so most steps start with a seek and rely on where
// the step before left off.
class OpenFileTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    Write("f", "0123456789");
    ASSERT_EQ(FMOpen(&file_, P("f"), kAccessReadWrite, kDenyAll), 0);
  }
  void TearDown() override {
    // Null when the open in SetUp failed, or when a test closed the file itself and cleared the
    // member so that it is not closed twice.
    if (file_) {
      EXPECT_EQ(FMClose(file_), 0);
    }
    FileTest::TearDown();
  }
  int32 Tell() {
    // No position is negative, so a tell that fails to fill this in cannot pass for a valid
    // answer.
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
    // Each row needs its own known start, because the row before leaves the position wherever its
    // seek ended. For {9, 5, kSeekFromCurrent} the sum 14 lies past the size 10, so the seek
    // answers 4 and the position ends at 10.
    ASSERT_EQ(FMSeek(file_, row.start, kSeekFromStart), 0);
    EXPECT_EQ(FMSeek(file_, row.offset, row.mode), row.result) << row.start << " " << row.offset << " " << row.mode;
    EXPECT_EQ(Tell(), row.position) << row.start << " " << row.offset << " " << row.mode;
  }
}

TEST_F(OpenFileTest, ShortReadGives4WithTheCountRead) {
  // Four of the ten bytes remain after position 6, so a request for ten delivers those four and
  // still answers 4. The error does not mean that the buffer is empty.
  ASSERT_EQ(FMSeek(file_, 6, kSeekFromStart), 0);
  uInt8 buffer[16] = {};
  int32 actual = -1;
  EXPECT_EQ(FMRead(file_, 10, &actual, buffer), 4);
  EXPECT_EQ(actual, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 4), "6789");
  // The short read left the position at the end, where even one byte is too many: the same error,
  // now with a count of 0.
  EXPECT_EQ(FMRead(file_, 1, &actual, buffer), 4);
  EXPECT_EQ(actual, 0);
  ASSERT_EQ(FMSeek(file_, 0, kSeekFromStart), 0);
  EXPECT_EQ(FMRead(file_, 3, nullptr, buffer), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char *>(buffer), 3), "012");
  // A negative count or a null file is an argument error, 1, and is not reported as the end of the
  // file.
  EXPECT_EQ(FMRead(file_, -1, &actual, buffer), 1);
  EXPECT_EQ(FMRead(nullptr, 1, &actual, buffer), 1);
}

TEST_F(OpenFileTest, WriteAtThePosition) {
  int32 actual = -1;
  EXPECT_EQ(FMWrite(file_, 0, &actual, nullptr), 0);
  EXPECT_EQ(actual, 0);
  // Two of the four bytes replace "89" and two lengthen the file: 8 + 4 = 12 is both the new
  // position and the new size.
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

TEST_F(FileTest, AppendsGoToTheEndAsItIsWhenTheirBytesLand) {
  // Another open of the file makes it longer between two appends of the
  // first; an append of nothing only moves to the end; a write at the
  // position after appends goes there again.
  Write("f", "0123456789");
  File file = nullptr, other = nullptr;
  ASSERT_EQ(FMOpen(&file, P("f"), kAccessReadWrite, kDenyNone), 0);
  ASSERT_EQ(FMOpen(&other, P("f"), kAccessReadWrite, kDenyNone), 0);
  auto tell = [](File f) {
    int32 at = -1;
    EXPECT_EQ(FMTell(f, &at), 0);
    return at;
  };
  int32 actual = -1;
  ASSERT_EQ(FMSeek(file, 2, kSeekFromStart), 0);
  // The seek to 2 has no say in where the bytes go: they land at 10 and 11, and the position
  // follows them to 12.
  EXPECT_EQ(FMAppend(file, 2, &actual, "ab"), 0);
  EXPECT_EQ(actual, 2);
  EXPECT_EQ(tell(file), 12);
  ASSERT_EQ(FMSeek(other, 0, kSeekFromEnd), 0);
  ASSERT_EQ(FMWrite(other, 2, nullptr, "cd"), 0);
  // The other open has moved the end from 12 to 14 by now. An append that trusted its own last
  // position would overwrite "cd"; looking up the end again puts "ef" at 14 and the position at
  // 16.
  EXPECT_EQ(FMAppend(file, 2, nullptr, "ef"), 0);
  EXPECT_EQ(tell(file), 16);
  ASSERT_EQ(FMWrite(other, 2, nullptr, "gh"), 0);  // other's position was 14: over "ef"
  EXPECT_EQ(FMAppend(file, 0, &actual, nullptr), 0);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(tell(file), 16);
  // Appending does not stick to the file: after a seek, a plain write goes where the seek points,
  // replacing "45" and leaving the position at 6.
  ASSERT_EQ(FMSeek(file, 4, kSeekFromStart), 0);
  EXPECT_EQ(FMWrite(file, 2, nullptr, "XY"), 0);
  EXPECT_EQ(tell(file), 6);
  EXPECT_EQ(Read("f"), "0123XY6789abcdgh");
  ASSERT_EQ(FSetEOF(other, 20), 0);
  // The end was moved to 20 through the other open, so the empty append must find it there
  // although it writes nothing.
  EXPECT_EQ(FMAppend(file, 0, nullptr, nullptr), 0);
  EXPECT_EQ(tell(file), 20);
  EXPECT_EQ(FMAppend(nullptr, 1, &actual, "x"), 1);
  EXPECT_EQ(FMAppend(file, -1, &actual, "x"), 1);
  EXPECT_EQ(FMAppend(file, 1, &actual, nullptr), 1);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(FMClose(other), 0);
  EXPECT_EQ(FMClose(file), 0);
}

TEST_F(OpenFileTest, SetEOFMovesOnlyAPositionPastTheNewEnd) {
  ASSERT_EQ(FMSeek(file_, 8, kSeekFromStart), 0);
  // Position 8 would lie beyond the new size 5, so it is pulled back to 5. Growing the file later
  // leaves position 2 alone.
  ASSERT_EQ(FSetEOF(file_, 5), 0);
  EXPECT_EQ(Tell(), 5);
  ASSERT_EQ(FMSeek(file_, 2, kSeekFromStart), 0);
  ASSERT_EQ(FSetEOF(file_, 20), 0);
  EXPECT_EQ(Tell(), 2);
  int32 size = 0;
  ASSERT_EQ(FGetEOF(file_, &size), 0);
  EXPECT_EQ(size, 20);
  EXPECT_EQ(FSetEOF(file_, -1), 1);
  // Growing from 5 to 20 adds fifteen zero bytes; the digits cut off before do not come back.
  EXPECT_EQ(Read("f"), std::string("01234") + std::string(15, '\0'));
}

TEST_F(OpenFileTest, ReadOnlyOpenRefusesWrites) {
  File reader = nullptr;
  // The fixture's open denies all sharing, so it has to end before the file is opened again.
  ASSERT_EQ(FMClose(file_), 0);
  file_ = nullptr;
  ASSERT_EQ(FMOpen(&reader, P("f"), kAccessRead, kDenyNone), 0);
  int32 actual = -1;
  EXPECT_EQ(FMWrite(reader, 1, &actual, "x"), 1);  // a descriptor not open for writing
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(FMAppend(reader, 1, &actual, "x"), 1);
  EXPECT_EQ(Read("f"), "0123456789");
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
    // Reset so that the zero checked next comes from the append and is not left over from the
    // write.
    actual = -1;
    EXPECT_EQ(FMAppend(file, 4, &actual, "abcd"), c.answer) << "appended";
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(FMClose(file), 0);
  }
  // The helper's descriptor is the test's to close, and it stays open until both cases have run.
  close(closedPipe);
}

TEST_F(OpenFileTest, RangeLocks) {
  EXPECT_EQ(FLockOrUnlockRange(file_, kSeekFromStart, 2, 4, 1), 0);
  EXPECT_EQ(FLockOrUnlockRange(file_, kSeekFromStart, 2, 4, 0), 0);
  // Twenty bytes before the end of a ten-byte file is offset -10, a range that starts before the
  // file, hence the argument error.
  EXPECT_EQ(FLockOrUnlockRange(file_, kSeekFromEnd, -20, 4, 1), 1);
  EXPECT_EQ(FLockOrUnlockRange(nullptr, kSeekFromStart, 0, 1, 1), 1);
}
}  // namespace
