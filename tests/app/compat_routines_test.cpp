// The routines that exist only for the compatibility table: bytes into
// handles of both zones, and the I/O ports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/debug_capture.h"
#include "tests/support/engine_setup.h"
#include "app/compat/compat_table.h"
#include "zr/memory.h"

namespace {

struct ZoneRoutines {
  const char *zone;
  MgErr (*append)(const void *, UHandle, int32);
  MgErr (*fromBytes)(const void *, UHandle *, int32);
  MgErr (*copy)(const void *, UHandle, int32);
  UHandle (*make)(size_t);
  int32 (*size)(UHandle);
  MgErr (*dispose)(UHandle);
};

const ZoneRoutines kZones[] = {
    {"AZ", AZAppendBytes, AZNewHandleFromBytes, AZCopyBytesToHandle, AZNewHandle, AZGetHandleSize, AZDisposeHandle},
    {"DS", DSAppendBytes, DSNewHandleFromBytes, DSCopyBytesToHandle, DSNewHandle, DSGetHandleSize, DSDisposeHandle},
};

std::string Contents(const ZoneRoutines &z, UHandle h) {
  return std::string(reinterpret_cast<const char *>(*h), size_t(z.size(h)));
}

class CompatRoutinesTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

}  // namespace

TEST_F(CompatRoutinesTest, BytesIntoHandles) {
  for (const ZoneRoutines &z : kZones) {
    SCOPED_TRACE(z.zone);
    UHandle h = nullptr;
    ASSERT_EQ(z.fromBytes("abc", &h, 3), kErrNone);
    EXPECT_EQ(Contents(z, h), "abc");
    ASSERT_EQ(z.append("de", h, 2), kErrNone);
    EXPECT_EQ(Contents(z, h), "abcde");
    ASSERT_EQ(z.append(nullptr, h, 0), kErrNone);
    EXPECT_EQ(Contents(z, h), "abcde");
    ASSERT_EQ(z.copy("xy", h, 2), kErrNone);  // shrinks to the bytes
    EXPECT_EQ(Contents(z, h), "xy");
    ASSERT_EQ(z.copy("0123456789", h, 10), kErrNone);  // grows to them
    EXPECT_EQ(Contents(z, h), "0123456789");
    EXPECT_EQ(z.dispose(h), kErrNone);

    // A NULL handle answers 1: a handle made here could not reach the
    // caller.
    EXPECT_EQ(z.copy("xy", nullptr, 2), kErrArg);
    EXPECT_EQ(z.append("xy", nullptr, 2), kErrArg);
    EXPECT_EQ(z.fromBytes("xy", nullptr, 2), kErrArg);
    // The out handle is cleared first, also when the call fails.
    UHandle stale = reinterpret_cast<UHandle>(&h);
    EXPECT_EQ(z.fromBytes("xy", &stale, -1), kErrArg);
    EXPECT_EQ(stale, nullptr);
  }
}

// Without the port device (it needs privileges tests do not have) reads
// give 0 and writes do nothing; that is said once.
TEST_F(CompatRoutinesTest, PortsWithoutThePortDevice) {
  if (access("/dev/port", R_OK | W_OK) == 0) GTEST_SKIP() << "the port device is open to this user";
  const std::string log = CaptureDebugOutput([] {
    EXPECT_EQ(PortInByte(0x80), 0u);
    EXPECT_EQ(PortInWord(0x80), 0u);
    PortOutByte(0x80, 1);
    PortOutWord(0x80, 2);
  });
  const std::string said = "I/O ports are not available";
  const size_t first = log.find(said);
  EXPECT_NE(first, std::string::npos) << log;
  if (first != std::string::npos) {
    EXPECT_EQ(log.find(said, first + 1), std::string::npos) << log;
  }
}
