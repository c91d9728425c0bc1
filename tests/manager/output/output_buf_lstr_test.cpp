// The output buffer over the room of a DS long string: the bytes go after
// the count, Finish sets the count and cuts the handle, and a reservation
// past the room marks the buffer full.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/output_buf.h"

namespace {

class OutputBufLStrTest : public testing::Test {
 protected:
  void SetUp() override { EnsureManagerCore(); }
};

int32 CountOf(UHandle h) {
  int32 n;
  std::memcpy(&n, *h, 4);
  return n;
}
std::string TextOf(UHandle h) { return std::string(reinterpret_cast<const char *>(*h + 4), size_t(CountOf(h))); }

UHandle StringHandle(const std::string &text) {
  UHandle h = DSNewHandle(4 + text.size());
  const int32 n = int32(text.size());
  std::memcpy(*h, &n, 4);
  std::memcpy(*h + 4, text.data(), text.size());
  return h;
}

// 100 reservations of 10 bytes into a string of 1000 letters and one of
// 1500: the same handle, cut to the 1000 bytes.
TEST_F(OutputBufLStrTest, CollectsEveryReservationAfterTheCount) {
  for (const int32 letters : {1000, 1500}) {
    SCOPED_TRACE(letters);
    UHandle given = StringHandle(std::string(size_t(letters), 'z'));
    LStrOutputBuf out(given);
    MgErr err = -1;
    for (int i = 0; i < 100; ++i) {
      UPtr at = out.Reserve(10, &err);
      ASSERT_NE(at, nullptr);
      ASSERT_EQ(err, kErrNone);
      std::memset(at, 'a' + i % 26, 10);
    }
    EXPECT_EQ(out.Position(), 1000);
    EXPECT_FALSE(out.Full());
    ASSERT_EQ(out.Finish(), kErrNone);
    EXPECT_EQ(DSGetHandleSize(given), 1004);
    ASSERT_EQ(CountOf(given), 1000);
    std::string expected;
    for (int i = 0; i < 100; ++i) expected += std::string(10, char('a' + i % 26));
    EXPECT_EQ(TextOf(given), expected);
    DSDisposeHandle(given);
  }
}

// The room shown is what the handle holds past the bytes reserved;
// writing there and reserving it keeps the bytes.
TEST_F(OutputBufLStrTest, RoomIsTheHandlesSpareBytes) {
  UHandle given = StringHandle("0123456789");
  LStrOutputBuf out(given);
  uInt32 available = 0;
  UPtr room = out.Room(&available);
  ASSERT_EQ(room, *given + 4);
  ASSERT_EQ(available, 10u);
  std::memcpy(room, "hello", 5);
  MgErr err = -1;
  EXPECT_EQ(out.Reserve(5, &err), room);
  EXPECT_EQ(out.Room(&available), *given + 9);
  EXPECT_EQ(available, 5u);
  ASSERT_EQ(out.Finish(), kErrNone);
  EXPECT_EQ(TextOf(given), "hello");
  EXPECT_EQ(DSGetHandleSize(given), 9);
  DSDisposeHandle(given);
}

// Past the room, or without a string, a reservation records 2 and marks
// the buffer full, which stays; Finish returns 2 and leaves the string.
TEST_F(OutputBufLStrTest, ReservationsPastTheRoomFail) {
  UHandle given = StringHandle(std::string(64, 'z'));
  LStrOutputBuf out(given);
  MgErr err = -1;
  EXPECT_NE(out.Reserve(60, &err), nullptr);
  EXPECT_NE(out.Reserve(4, &err), nullptr);
  EXPECT_EQ(err, kErrNone);
  EXPECT_FALSE(out.Full());
  EXPECT_EQ(out.Reserve(1, &err), nullptr);
  EXPECT_EQ(err, kErrMemFull);
  EXPECT_TRUE(out.Full());
  EXPECT_EQ(out.Reserve(0, &err), nullptr);
  EXPECT_EQ(err, kErrMemFull);
  uInt32 available = 7;
  EXPECT_EQ(out.Room(&available), nullptr);
  EXPECT_EQ(available, 0u);
  EXPECT_EQ(out.Finish(), kErrMemFull);
  EXPECT_EQ(CountOf(given), 64);
  EXPECT_EQ(DSGetHandleSize(given), 68);
  DSDisposeHandle(given);

  LStrOutputBuf none(nullptr);
  EXPECT_EQ(none.Room(&available), nullptr);
  EXPECT_EQ(none.Reserve(1, &err), nullptr);
  EXPECT_EQ(err, kErrMemFull);
  EXPECT_TRUE(none.Full());
}

}  // namespace
