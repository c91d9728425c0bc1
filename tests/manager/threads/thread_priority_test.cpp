// Thread priorities: the table read from configuration and sorted, the
// mapping to nice values, and setting a thread's priority.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "manager/threads/thread_internal.h"
#include "platform/process/debug_output.h"
#include "tests/support/debug_capture.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
class ThreadPriorityTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(MemZonesUp() || MemInit() == kErrNone);
    ThInit();
  }
};

// Configuration stand-in: the keys a test sets, nothing else.
struct Key {
  const char *name;
  int32 value;
};
const Key *gKeys = nullptr;

MgErr ReadKeys(const char *name, int32 *value) {
  for (const Key *k = gKeys; k && k->name; ++k)
    if (strcmp(k->name, name) == 0) {
      *value = k->value;
      return 0;
    }
  *value = 12345;  // a reader that fails must not leave its value behind
  return kErrCfgMissing;
}

std::vector<int32> Table(const Key *keys) {
  gKeys = keys;
  int32 table[kThPriorityLevels];
  ThReadPriorityTable(table, ReadKeys);
  gKeys = nullptr;
  return std::vector<int32>(table, table + kThPriorityLevels);
}

TEST_F(ThreadPriorityTest, DefaultsWithoutKeys) {
  const Key none[] = {{nullptr, 0}};
  EXPECT_EQ(Table(none), (std::vector<int32>{-15, 0, 1, 2, 15}));
  int32 table[kThPriorityLevels];
  ThReadPriorityTable(table, nullptr);
  EXPECT_EQ(std::vector<int32>(table, table + 5), (std::vector<int32>{-15, 0, 1, 2, 15}));
}

TEST_F(ThreadPriorityTest, KeysReplaceTheirLevel) {
  const Key keys[] = {{"thpri_bgrnd", -10}, {"thpri_tcrit", 6}, {nullptr, 0}};
  EXPECT_EQ(Table(keys), (std::vector<int32>{-10, 0, 1, 2, 6}));
}

// High configured below normal: after sorting "normal" gets the lower value.
TEST_F(ThreadPriorityTest, HighBelowNormalIsSortedIntoPlace) {
  const Key keys[] = {{"thpri_high", -5}, {nullptr, 0}};
  EXPECT_EQ(Table(keys), (std::vector<int32>{-15, -5, 0, 2, 15}));
}

TEST_F(ThreadPriorityTest, TableInForceIsSorted) {
  int32 table[kThPriorityLevels];
  ThGetPriorityTable(table);
  for (int i = 1; i < kThPriorityLevels; ++i) EXPECT_LE(table[i - 1], table[i]);
}

TEST_F(ThreadPriorityTest, HigherPriorityNeverMeansHigherNice) {
  EXPECT_EQ(ThNiceForPriority(-15), 19);
  EXPECT_EQ(ThNiceForPriority(0), 0);
  EXPECT_EQ(ThNiceForPriority(15), -20);
  EXPECT_EQ(ThNiceForPriority(-100), 19);
  EXPECT_EQ(ThNiceForPriority(100), -20);
  for (int32 p = -30; p < 30; ++p) {
    EXPECT_LE(ThNiceForPriority(p + 1), ThNiceForPriority(p)) << p;
    EXPECT_GE(ThNiceForPriority(p), -20);
    EXPECT_LE(ThNiceForPriority(p), 19);
  }
}

TEST_F(ThreadPriorityTest, BadArgumentsWarn) {
  ThThread fake{};
  fake.tag = FourCharTag("Evnt");
  for (auto call : {+[](ThThread *) { return ThThreadSetPriority(nullptr, 1); },
                    +[](ThThread *) { return ThThreadSetPriority(ThThreadGetCurrent(), 5); },
                    +[](ThThread *f) { return ThThreadSetPriority(f, 1); }}) {
    MgErr err = -1;
    std::string text = CaptureDebugOutput([&] { err = call(&fake); });
    EXPECT_EQ(err, 0);
    EXPECT_NE(text.find("bad argument to ThThreadSetPriority()"), std::string::npos) << text;
  }
}

struct Probe {
  ThEvent *go = nullptr;
  std::atomic<int> nice{-100};
};

int32 ReadOwnNice(void *argument) {
  Probe *p = static_cast<Probe *>(argument);
  ThEventWait(p->go);
  errno = 0;
  p->nice = getpriority(PRIO_PROCESS, id_t(gettid()));
  return 0;
}

// Lowering a thread's priority needs no privilege, so this works anywhere;
// the change reaches a thread whether or not it has started yet.
TEST_F(ThreadPriorityTest, BackgroundLevelRaisesTheThreadsNice) {
  int32 table[kThPriorityLevels];
  ThGetPriorityTable(table);
  const int32 expected = ThNiceForPriority(table[kThPriBackground]);
  for (int round = 0; round < 2; ++round) {
    Probe probe;
    ASSERT_EQ(ThEventCreate(&probe.go, nullptr, 0), 0);
    ThThread *t = nullptr;
    ASSERT_EQ(ThThreadCreate(&t, ReadOwnNice, &probe), 0);
    if (round == 1) std::this_thread::sleep_for(std::chrono::milliseconds(20));  // surely started
    EXPECT_EQ(ThThreadSetPriority(t, kThPriBackground), 0);
    ThEventSignal(probe.go);
    ThThreadDestroy(t);
    EXPECT_EQ(probe.nice.load(), expected) << "round " << round;
    ThEventDestroy(probe.go);
  }
}

// A negative level warns and means normal.
TEST_F(ThreadPriorityTest, NegativeLevelMeansNormal) {
  int32 table[kThPriorityLevels];
  ThGetPriorityTable(table);
  Probe probe;
  ASSERT_EQ(ThEventCreate(&probe.go, nullptr, 0), 0);
  ThThread *t = nullptr;
  ASSERT_EQ(ThThreadCreate(&t, ReadOwnNice, &probe), 0);
  std::string text = CaptureDebugOutput([&] { (void)ThThreadSetPriority(t, -1); });
  EXPECT_NE(text.find("bad argument to ThThreadSetPriority()"), std::string::npos) << text;
  ThEventSignal(probe.go);
  ThThreadDestroy(t);
  const int32 normal = ThNiceForPriority(table[kThPriNormal]);
  // Without privilege a nice below the process's own cannot be had.
  if (normal >= getpriority(PRIO_PROCESS, 0)) {
    EXPECT_EQ(probe.nice.load(), normal);
  }
  ThEventDestroy(probe.go);
}
}  // namespace
