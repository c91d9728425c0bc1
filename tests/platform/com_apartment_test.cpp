// The per-thread apartment record: the first entry succeeds, later entries
// in the same mode are counted as "already", a mixed mode is refused
// without being counted, and each thread has its own record.
#include <gtest/gtest.h>

#include <thread>

#include "platform/threads/com_apartment.h"

namespace {
using platform::ComApartment;

TEST(ComApartmentTest, AnswersLikeThePlatformAndCountsEntries) {
  std::thread([] {
    EXPECT_EQ(platform::ComEnterApartment(ComApartment::kSingleThreaded), platform::kComOk);
    EXPECT_EQ(platform::ComEnterApartment(ComApartment::kSingleThreaded), platform::kComAlready);
    EXPECT_EQ(platform::ComEnterApartment(ComApartment::kMultithreaded), platform::kComChangedMode);
    platform::ComLeaveApartment();
    EXPECT_EQ(platform::ComEnterApartment(ComApartment::kMultithreaded), platform::kComChangedMode)
        << "one entry is still open";
    platform::ComLeaveApartment();
    EXPECT_EQ(platform::ComEnterApartment(ComApartment::kMultithreaded), platform::kComOk) << "all entries left";
    std::thread([] {
      EXPECT_EQ(platform::ComEnterApartment(ComApartment::kSingleThreaded), platform::kComOk) << "a record per thread";
      platform::ComLeaveApartment();
    }).join();
    platform::ComLeaveApartment();
    platform::ComLeaveApartment();  // one leave too many changes nothing
    EXPECT_EQ(platform::ComEnterApartment(ComApartment::kSingleThreaded), platform::kComOk);
    platform::ComLeaveApartment();
  }).join();
}
}  // namespace
