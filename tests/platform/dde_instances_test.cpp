// DDE instances: ids of their own, and the transactions each instance's
// flags keep from its callback.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dde.h"

namespace {
// The tests open instances on one shared callback and pass transactions straight to DdeDeliver.
// The callback logs each type it receives here, so the log and the returned value together show
// whether a transaction got through. Nothing but the tests empties the log, so they clear it
// before the deliveries they check.
std::vector<uint32_t> gTypes;

platform::HDDEDATA Count(uint32_t type, uint32_t, platform::HCONV, platform::HSZ, platform::HSZ, platform::HDDEDATA,
                         uintptr_t, uintptr_t) {
  gTypes.push_back(type);
  // Nonzero, to stand apart from the 0 that DdeDeliver gives for a withheld transaction.
  return 1;
}

TEST(DdeInstancesTest, FlagsKeepTheirTransactionsFromTheCallback) {
  using namespace platform;
  // Rows also pin what a flag must let through: CBF_FAIL_EXECUTES stops XTYP_EXECUTE, yet
  // XTYP_POKE still returns 1.
  struct Row {
    uint32_t flags;
    uint32_t type;
    bool delivered;
  } rows[] = {
      {0, XTYP_EXECUTE, true},
      {CBF_FAIL_EXECUTES, XTYP_EXECUTE, false},
      {CBF_FAIL_EXECUTES, XTYP_POKE, true},
      {CBF_FAIL_ADVISES, XTYP_ADVSTART, false},
      {CBF_FAIL_ADVISES, XTYP_ADVSTOP, false},
      {CBF_FAIL_ADVISES, XTYP_ADVDATA, true},
      {CBF_SKIP_REGISTRATIONS, XTYP_REGISTER, false},
      {CBF_SKIP_REGISTRATIONS, XTYP_UNREGISTER, true},
      {CBF_SKIP_UNREGISTRATIONS, XTYP_UNREGISTER, false},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.type);
    gTypes.clear();
    uint32_t id = 0;
    ASSERT_EQ(DdeInitialize(&id, Count, row.flags), DMLERR_NO_ERROR);
    EXPECT_EQ(DdeDeliver(id, row.type, 0, 0, 0, 0, 0, 0, 0), row.delivered ? 1u : 0u);
    EXPECT_EQ(gTypes, row.delivered ? std::vector<uint32_t>{row.type} : std::vector<uint32_t>{});
    EXPECT_TRUE(DdeUninitialize(id));
  }
}

TEST(DdeInstancesTest, InstancesHaveIdsOfTheirOwn) {
  using namespace platform;
  uint32_t a = 0, b = 0;
  ASSERT_EQ(DdeInitialize(&a, Count, 0), DMLERR_NO_ERROR);
  ASSERT_EQ(DdeInitialize(&b, Count, 0), DMLERR_NO_ERROR);
  EXPECT_NE(a, 0u);
  EXPECT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_TRUE(DdeUninitialize(a));
  EXPECT_FALSE(DdeUninitialize(a));
  // One log serves both deliveries below: a single XTYP_POKE in it proves that the ended instance
  // never reached the callback while its neighbour still did.
  gTypes.clear();
  EXPECT_EQ(DdeDeliver(a, XTYP_POKE, 0, 0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(DdeDeliver(b, XTYP_POKE, 0, 0, 0, 0, 0, 0, 0), 1u);
  EXPECT_EQ(gTypes, std::vector<uint32_t>{XTYP_POKE});
  EXPECT_TRUE(DdeUninitialize(b));

  // Starts nonzero so that the 0 found afterwards must have been written by the failing call.
  uint32_t none = 5;
  EXPECT_EQ(DdeInitialize(&none, nullptr, 0), DMLERR_INVALIDPARAMETER);
  EXPECT_EQ(none, 0u);
  EXPECT_EQ(DdeInitialize(nullptr, Count, 0), DMLERR_INVALIDPARAMETER);
}
}  // namespace
