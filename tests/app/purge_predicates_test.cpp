// The predicates that drop queued VI notifications when a VI or a data
// space goes away: which sub-codes compare which word, and the debug
// lines they leave.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/debug_capture.h"
#include "zr/app.h"

namespace {
// These are plain numbers, not addresses of real objects, so the predicate under test can only
// compare them and must not follow them.
constexpr int32 kVI = 0x1000;
constexpr int32 kOther = 0x2000;

// Fills all four compared words, so a case can put the sought value in one of them and show that
// the others are ignored.
WEventRec Notification(int32 kind, int32 code, int32 first, int32 second, int32 dataSpace) {
  WEventRec event{};
  event.kind = kind;
  event.window = kRootWindow;
  event.SetI32(kVIEventCode, code);
  event.SetI32(kVIEventObject, first);
  event.SetI32(kVIEventSecond, second);
  event.SetI32(kVIEventDataSpace, dataSpace);
  return event;
}

TEST(PurgePredicatesTest, VIEventsByFirstOrSecondObject) {
  struct Case {
    int32 kind, code, first, second;
    int32 dropped;
    bool logged;
  };
  // Sub-codes 1, 2, 9, 10, 13, 14, 21, 23, 25 and 45 are matched on the first object, 8 and 12 on
  // the second, and 6 and 22 not at all. Kinds 1000 and -1000 both count as notifications; 32 does
  // not. Only the matches on the second object leave a debug line.
  const Case cases[] = {
      {-1000, 1, kVI, 0, 1, false},      {1000, 2, kVI, 0, 1, false},     {-1000, 9, kVI, 0, 1, false},
      {-1000, 10, kVI, 0, 1, false},     {-1000, 13, kVI, 0, 1, false},   {-1000, 14, kVI, 0, 1, false},
      {-1000, 21, kVI, 0, 1, false},     {-1000, 23, kVI, 0, 1, false},   {-1000, 25, kVI, 0, 1, false},
      {-1000, 45, kVI, 0, 1, false},     {-1000, 1, kOther, kVI, 0, false}, {-1000, 8, kOther, kVI, 1, true},
      {1000, 12, kOther, kVI, 1, true},  {-1000, 8, kVI, kOther, 0, false}, {-1000, 6, kVI, 0, 0, false},
      {-1000, 22, kVI, 0, 0, false},     {32, 1, kVI, 0, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " sub-code " + std::to_string(c.code));
    const WEventRec event = Notification(c.kind, c.code, c.first, c.second, 0);
    // Starting from -1, which is no valid answer, makes the check fail if the call inside the
    // capture never sets the result.
    int32 dropped = -1;
    const std::string log = CaptureDebugOutput([&] { dropped = PurgeVIEvents(&event, kVI); });
    EXPECT_EQ(dropped, c.dropped);
    const std::string line = "PurgeVIEvents: Got rid of user event " + std::to_string(c.code);
    EXPECT_EQ(log.find(line) != std::string::npos, c.logged) << log;
  }
}

TEST(PurgePredicatesTest, DataSpaceEventsByHandleOrItsAddress) {
  int32 handle = 0x3000;  // the data space's handle, kept at this address
  // Event words have 32 bits, so the address is cut to the same width before it is compared.
  const int32 address = int32(reinterpret_cast<intptr_t>(&handle));
  struct Case {
    int32 code, first, second, dataSpace;
    int32 dropped;
  };
  // Sub-codes 1, 2 and 45 match the handle in the data space word, and 10 matches it there or in
  // the second word. 7, 11 and 12 match the handle in the first word, whereas 6, 8 and 18 expect
  // the handle's address there. 23 is kept even when both words match.
  const Case cases[] = {
      {1, 0, 0, handle, 1},     {2, 0, 0, handle, 1},     {45, 0, 0, handle, 1},   {1, handle, 0, 0, 0},
      {10, 0, handle, 0, 1},    {10, 0, 0, handle, 1},    {10, handle, 0, 0, 0},   {7, handle, 0, 0, 1},
      {11, handle, 0, 0, 1},    {12, handle, 0, 0, 1},    {7, address, 0, 0, 0},   {6, address, 0, 0, 1},
      {8, address, 0, 0, 1},    {18, address, 0, 0, 1},   {6, handle, 0, 0, 0},    {23, handle, 0, handle, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("sub-code " + std::to_string(c.code));
    const WEventRec event = Notification(-1000, c.code, c.first, c.second, c.dataSpace);
    int32 dropped = -1;
    const std::string log =
        CaptureDebugOutput([&] { dropped = PurgeDSHeaderEvents(&event, reinterpret_cast<intptr_t>(&handle)); });
    EXPECT_EQ(dropped, c.dropped);
    const bool logged = log.find("PurgeDSHeaderEvents: Got rid of user event " + std::to_string(c.code)) != std::string::npos;
    // Every dropped event leaves a debug line except sub-code 12, which goes silently.
    EXPECT_EQ(logged, c.dropped == 1 && c.code != 12) << log;
  }
}
}  // namespace
