// The diagram's DDE instance: started and stopped with the callback that
// diagram code installs, and passing transactions through unchanged.
#include "zr/diagram_dde.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dde.h"
#include "tests/support/debug_capture.h"
#include "zr/events.h"

namespace {
// Holds the eight arguments of one callback call. The defaulted equality lets a whole vector of
// calls be compared in one check.
struct Transaction {
  uInt32 type, format;
  uintptr_t conversation, string1, string2, data, data1, data2;
  bool operator==(const Transaction &) const = default;
};
std::vector<Transaction> gSeen;

// The answer carries the type in its low bits, so a caller sees both that this callback ran and
// which type it got: XTYP_POKE, 0x4090, gives 0x5A5A4090.
uintptr_t Record(uInt32 type, uInt32 format, uintptr_t conversation, uintptr_t string1, uintptr_t string2,
                 uintptr_t data, uintptr_t data1, uintptr_t data2) {
  gSeen.push_back({type, format, conversation, string1, string2, data, data1, data2});
  return 0x5A5A0000u + type;
}

// Answers a constant that Record cannot give for the types sent here, which tells the two
// callbacks apart.
uintptr_t Other(uInt32, uInt32, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t) { return 7; }

class DiagramDdeTest : public ::testing::Test {
 protected:
  void SetUp() override { gSeen.clear(); }
  // Removing the callback also succeeds when the test has already stopped the instance, so each
  // test starts with none installed.
  void TearDown() override { EXPECT_EQ(LinkDdeCallback(nullptr, nullptr), 0); }
};

TEST_F(DiagramDdeTest, InstallingStartsTheInstanceAndRemovingStopsIt) {
  uInt32 first = 99;
  std::string log = CaptureDebugOutput([&] { EXPECT_EQ(LinkDdeCallback(Record, &first), 0); });
  EXPECT_NE(first, 0u);
  EXPECT_NE(log.find("Initing diagram DDE instance"), std::string::npos) << log;

  // Replacing the callback keeps the running instance.
  uInt32 same = 0;
  log = CaptureDebugOutput([&] { EXPECT_EQ(LinkDdeCallback(Other, &same), 0); });
  EXPECT_EQ(same, first);
  EXPECT_EQ(log.find("Initing"), std::string::npos) << log;
  // The old id still delivers, and the 7 shows that Other has taken Record's place.
  EXPECT_EQ(platform::DdeDeliver(first, platform::XTYP_REQUEST, 1, 2, 3, 4, 5, 6, 7), 7u);

  uInt32 stopped = 99;
  log = CaptureDebugOutput([&] { EXPECT_EQ(LinkDdeCallback(nullptr, &stopped), 0); });
  EXPECT_EQ(stopped, 0u);
  // A missing text gives npos, the largest value, so this fails when the first message is absent.
  EXPECT_LT(log.find("about to call DdeUninit"), log.find("done")) << log;
  // The stopped instance takes nothing any more.
  EXPECT_EQ(platform::DdeDeliver(first, platform::XTYP_REQUEST, 1, 2, 3, 4, 5, 6, 7), 0u);

  // Removing again does nothing; starting again gives another id.
  EXPECT_EQ(LinkDdeCallback(nullptr, &stopped), 0);
  EXPECT_EQ(stopped, 0u);
  uInt32 second = 0;
  EXPECT_EQ(LinkDdeCallback(Record, &second), 0);
  EXPECT_NE(second, 0u);
  EXPECT_NE(second, first);
}

TEST_F(DiagramDdeTest, ServerShutdownStopsTheInstance) {
  uInt32 id = 0;
  ASSERT_EQ(LinkDdeCallback(Record, &id), 0);
  // Ending the hand-over server also ends this instance, although LinkDdeCallback started it.
  DDEServerTerm();
  EXPECT_EQ(platform::DdeDeliver(id, platform::XTYP_POKE, 1, 2, 3, 4, 5, 6, 7), 0u);
  EXPECT_TRUE(gSeen.empty());
}

TEST_F(DiagramDdeTest, TransactionsReachTheCallbackUnchanged) {
  uInt32 id = 0;
  ASSERT_EQ(LinkDdeCallback(Record, &id), 0);
  // The first row has a different value in each field, so swapped arguments would show; the others
  // cover a full 32-bit value and zeros.
  const Transaction sent[] = {
      {platform::XTYP_POKE, 1, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666},
      {platform::XTYP_ADVDATA, 13, 0xA, 0xB, 0xC, 0xD, 0xFFFFFFFFu, 0},
      {platform::XTYP_REQUEST, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Transaction &t : sent)
    EXPECT_EQ(
        platform::DdeDeliver(id, t.type, t.format, t.conversation, t.string1, t.string2, t.data, t.data1, t.data2),
        0x5A5A0000u + t.type);
  // Executes are failed by the instance's flags before any callback.
  EXPECT_EQ(platform::DdeDeliver(id, platform::XTYP_EXECUTE, 1, 2, 3, 4, 5, 6, 7), 0u);
  // The execute would have made a fourth entry, so equality also proves that it did not reach
  // Record.
  EXPECT_EQ(gSeen, std::vector<Transaction>(std::begin(sent), std::end(sent)));
}

TEST_F(DiagramDdeTest, WithoutACallbackOnlyAdviseDataIsAcknowledged) {
  struct Row {
    uInt32 type;
    uintptr_t answer;
  } rows[] = {
      {platform::XTYP_ADVDATA, 0x8000},
      {platform::XTYP_POKE, 0},
      {platform::XTYP_REQUEST, 0},
      {platform::XTYP_CONNECT, 0},
  };
  // Called directly, with no instance running; 0x8000 is the DDE acknowledge flag.
  for (const Row &row : rows) EXPECT_EQ(DiagramDdeCallback(row.type, 1, 2, 3, 4, 5, 6, 7), row.answer) << row.type;
}
}  // namespace
