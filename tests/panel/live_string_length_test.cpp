// The length a panel takes for a string handle it is handed: the count of
// a string whose handle is live in either memory zone and holds its count
// and bytes; -1 for anything else.
#include <cstring>

#include <gtest/gtest.h>

#include "tests/support/engine_setup.h"
#include "zr/memory.h"
#include "zr/panel_text.h"

namespace live_string_length_test {

class LiveStringLengthTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

// A handle of `size` bytes whose first four hold the count `cnt`.
UHandle StringIn(UHandle h, int32 cnt) {
  if (h) std::memcpy(*h, &cnt, sizeof cnt);
  return h;
}

// Guards the zone checks: a string of either zone is read (a check of one
// zone alone would refuse the other's), the count must fit the handle's
// size exactly as each zone records it, and a freed handle, a pointer that
// is no handle and no handle at all are refused.
TEST_F(LiveStringLengthTest, CountsOnlyStringsOfLiveHandlesThatHoldThem) {
  UHandle ds = StringIn(DSNewHandle(7), 3);
  UHandle dsRoomy = StringIn(DSNewHandle(9), 3);
  UHandle dsOver = StringIn(DSNewHandle(7), 4);
  UHandle dsNegative = StringIn(DSNewHandle(7), -1);
  UHandle dsShort = DSNewHandle(3);
  UHandle dsEmpty = StringIn(DSNewHandle(4), 0);
  UHandle az = StringIn(AZNewHandle(9), 5);
  UHandle azOver = StringIn(AZNewHandle(9), 6);
  UHandle azShort = AZNewHandle(2);
  UHandle freed = StringIn(DSNewHandle(8), 2);
  ASSERT_TRUE(ds && dsRoomy && dsOver && dsNegative && dsShort && dsEmpty && az && azOver && azShort && freed);
  ASSERT_EQ(DSDisposeHandle(freed), kErrNone);
  // A master pointer of our own to a block that holds a count: no zone's.
  alignas(8) static uInt8 block[16] = {2, 0, 0, 0, 'h', 'i'};
  UPtr master = block;
  const struct {
    const char *what;
    UHandle handle;
    int32 length;
  } rows[] = {
      {"DS count filling the handle", ds, 3},
      {"DS count short of the handle's end", dsRoomy, 3},
      {"DS count one past the handle", dsOver, -1},
      {"DS count below zero", dsNegative, -1},
      {"DS handle too short for a count", dsShort, -1},
      {"DS empty string", dsEmpty, 0},
      {"AZ count filling the handle", az, 5},
      {"AZ count one past the handle", azOver, -1},
      {"AZ handle too short for a count", azShort, -1},
      {"freed handle", freed, -1},
      {"no zone's handle", &master, -1},
      {"no handle", nullptr, -1},
  };
  for (const auto &row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(LiveStringLength(reinterpret_cast<LStrHandle>(row.handle)), row.length);
  }
  for (UHandle h : {ds, dsRoomy, dsOver, dsNegative, dsShort, dsEmpty}) EXPECT_EQ(DSDisposeHandle(h), kErrNone);
  for (UHandle h : {az, azOver, azShort}) EXPECT_EQ(AZDisposeHandle(h), kErrNone);
}

}  // namespace live_string_length_test
