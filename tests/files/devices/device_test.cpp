// Devices with a test driver: sharing of a driver's code, synchronous
// requests the driver finishes only when serviced, closing with pending
// requests, and the countdown thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "files/devices/device_internal.h"
#include "platform/threads/os_thread.h"
#include "platform/window/window.h"
#include "tests/support/engine_setup.h"
#include "zr/thread.h"

namespace {
// A driver that finishes reads only after three services, writes at once,
// and records every call.
struct TestDriver {
  static inline std::mutex mutex;
  static inline std::vector<std::string> calls;
  static inline int loads = 0, unloads = 0, services = 0;
  static inline std::vector<DevParamBlock *> reads;
  static inline ExtCodeHeader header{};

  static void Note(const std::string &what) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.push_back(what);
  }
  static MgErr Open(DeviceHandle device, uintptr_t, int32 message, int16 unit) {
    EXPECT_EQ(message, 1025);
    (*device)->refNum = int16(100 + unit);
    Note("open");
    return kErrNone;
  }
  static void Prime(DevParamBlock *pb) {
    switch (pb->kind) {
      case kDevRead:
        pb->result = 1;
        reads.push_back(pb);
        Note("read");
        break;
      case kDevKill:
        pb->result = 0;
        Note("kill");
        break;
      default:
        pb->result = 0;
        Note("other");
        break;
    }
  }
  static int32 Service(int16) {
    if (++services % 3 || reads.empty()) return 0;
    for (DevParamBlock *pb : reads) pb->result = 0;
    reads.clear();
    return 1;
  }
  static MgErr Close(DeviceHandle, int16) {
    Note("close");
    return kErrNone;
  }
  static inline DriverEntries entries{Open, Prime, Service, Close};
  static DriverEntries *Entry() { return &entries; }
  static MgErr Load(ConstPStr, ExtCodeHeader **out) {
    ++loads;
    header = ExtCodeHeader{};
    header.kind = 0x52565244;
    header.entryAddress = reinterpret_cast<void *>(Entry);
    *out = &header;
    return kErrNone;
  }
  static void Unload(ExtCodeHeader *) { ++unloads; }
  static void Reset() {
    calls.clear();
    reads.clear();
    loads = unloads = services = 0;
  }
};

const uInt8 kName[] = "\x07" "testdrv";

struct Fired {
  std::atomic<int> count{0};
  static void Run(void *self) { ++static_cast<Fired *>(self)->count; }
};
}  // namespace

class DeviceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureManagerCore();
    ASSERT_EQ(OccurInit(), 0);
  }
  void SetUp() override {
    ASSERT_EQ(DevMgrInit(), 0);
    TestDriver::Reset();
    DevSetDriverLoader(TestDriver::Load, TestDriver::Unload);
  }
  void TearDown() override {
    DevMgrExit();
    DevSetDriverLoader(nullptr, nullptr);
    gDev.asyncCalls = false;
  }
};

TEST_F(DeviceTest, UnitsShareTheDriverUntilTheLastCloses) {
  MgErr err = -1;
  const DeviceHandle a = DevOpenByName(kName, 1, &err);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(DevOpenByName(kName, 1, nullptr), a);
  EXPECT_EQ(DevOpenByName(reinterpret_cast<const uInt8 *>("\x07TESTDRV"), 1, nullptr), a);  // names ignore case
  const DeviceHandle b = DevOpenByName(kName, 2, &err);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(TestDriver::loads, 1);
  EXPECT_EQ(DevFindByRefNum(102), b);
  EXPECT_EQ(DevFindByRefNum(5), nullptr);
  EXPECT_EQ(DevClose(a), 0);
  EXPECT_EQ(TestDriver::unloads, 0);
  EXPECT_EQ(DevClose(b), 0);
  EXPECT_EQ(TestDriver::unloads, 1);
  EXPECT_EQ(DevClose(b), kDevErrUnknown);
}

// The driver finishes the read only when serviced: the request services
// it until then (under the device lock, without taking it again) and
// fires the block's occurrence.
TEST_F(DeviceTest, SynchronousRequestServicesTheDriverUntilDone) {
  const DeviceHandle d = DevOpenByName(kName, 0, nullptr);
  ASSERT_NE(d, nullptr);
  const Occurrence occ = AllocOccur();
  Fired fired;
  const OccurHdlr h = AllocOccurHdlrAnyThread(occ, Fired::Run, &fired);
  ASSERT_EQ(OnOccurrence(h, 1), 0);
  DevParamBlock pb{};
  EXPECT_EQ(DevReadWrite(d, &pb, 0, 0, occ), 0);
  EXPECT_EQ(pb.result, 0);
  EXPECT_EQ(pb.kind, kDevRead);
  EXPECT_EQ(TestDriver::services, 3);
  EXPECT_EQ((*d)->pending, nullptr);
  EXPECT_EQ(fired.count, 1);
  EXPECT_EQ(DevCtrlStat(d, &pb, 1, 0, 0), 0);
  EXPECT_EQ(pb.kind, kDevStatus);
  DeallocOccurHdlr(h);
  DeallocOccur(occ);
}

TEST_F(DeviceTest, ClosingKillsPendingRequestsBeforeTheDriverCloses) {
  gDev.asyncCalls = true;
  const DeviceHandle d = DevOpenByName(kName, 0, nullptr);
  ASSERT_NE(d, nullptr);
  DevParamBlock first{}, second{};
  EXPECT_EQ(DevReadWrite(d, &first, 0, 1, 0), 1);  // still in progress
  EXPECT_EQ(DevReadWrite(d, &second, 0, 1, 0), 1);
  ASSERT_EQ(DevClose(d), 0);
  const std::vector<std::string> expected{"open", "read", "read", "kill", "kill", "close"};
  EXPECT_EQ(TestDriver::calls, expected);
}

TEST_F(DeviceTest, UnknownDevicesAndMissingBlocks) {
  const DeviceHandle d = DevOpenByName(kName, 0, nullptr);
  DevParamBlock pb{};
  EXPECT_EQ(DevReadWrite(d, nullptr, 0, 0, 0), kDevErrNoBlock);
  ASSERT_EQ(DevClose(d), 0);
  DeviceHandle gone = d;
  EXPECT_EQ(DevReadWrite(gone, &pb, 1, 0, 0), kDevErrUnknown);
  EXPECT_EQ(pb.result, kDevErrUnknown);
  EXPECT_EQ(DevKillRequest(gone, &pb), kDevErrUnknown);
  // Without the test loader no driver can be loaded yet.
  DevSetDriverLoader(nullptr, nullptr);
  MgErr err = 0;
  EXPECT_EQ(DevOpenByName(kName, 3, &err), nullptr);
  EXPECT_EQ(err, kDevErrDriver);
  int32 window = -1;
  EXPECT_EQ(GetZRAppWindHandle(&window), 0);
}

namespace {
std::atomic<int> gTicks{0};
std::atomic<bool> gTickOnOtherThread{false};
std::thread::id gTestThread;
void Tick() {
  ++gTicks;
  if (std::this_thread::get_id() != gTestThread) gTickOnOtherThread = true;
}
}  // namespace

TEST_F(DeviceTest, CountdownThreadCountsDownAndTicks) {
  gTestThread = std::this_thread::get_id();
  int32 slice = 2;
  CDSetSliceCounter(&slice);
  CDSetTickHook(Tick);
  ASSERT_EQ(CDMgrInit(), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (gTicks < 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  CDMgrFinish();
  EXPECT_GE(gTicks, 3);
  EXPECT_TRUE(gTickOnOtherThread);
  EXPECT_EQ(slice, 0);  // never below 0
  const int after = gTicks;
  CDMgrFinish();  // a second finish does nothing
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  EXPECT_EQ(gTicks, after);
  CDSetTickHook(nullptr);
  CDSetSliceCounter(nullptr);
}

// Told to end ahead of its finish, the countdown thread stops ticking
// while nothing waits for it; the finish then waits for it and lets it
// start afresh.
TEST_F(DeviceTest, CountdownThreadToldToEndStopsTickingBeforeItsFinish) {
  gTestThread = std::this_thread::get_id();
  CDMgrAskToFinish();  // not running: nothing to tell
  CDSetTickHook(Tick);
  ASSERT_EQ(CDMgrInit(), 0);
  const int before = gTicks;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (gTicks < before + 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(gTicks, before + 1);
  CDMgrAskToFinish();
  // Quiet for four intervals in a row, however late the thread saw the
  // request on a loaded machine.
  bool quiet = false;
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!quiet && std::chrono::steady_clock::now() < deadline) {
    const int seen = gTicks;
    std::this_thread::sleep_for(std::chrono::milliseconds(4 * 55));
    quiet = gTicks == seen;
  }
  EXPECT_TRUE(quiet);
  CDMgrFinish();
  const int ended = gTicks;
  ASSERT_EQ(CDMgrInit(), 0);  // the finish let go of the first thread's parts
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (gTicks < ended + 1 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(gTicks, ended + 1);
  CDMgrFinish();
  CDSetTickHook(nullptr);
}

namespace {
std::atomic<bool> gInSlowTick{false};
void SlowTick() {
  gInSlowTick = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  gInSlowTick = false;
}
}  // namespace

// On the main thread an ordinary timed wait ends at once while a message
// waits for the thread: the finish still waits for the countdown thread to
// end before it lets go of what the thread uses, without spinning through
// its rounds (a spinning finish uses up its 100 rounds within the tick and
// gives up, reporting the thread stalled).
TEST_F(DeviceTest, FinishWaitsForTheCountdownThreadWhileAMessageWaitsForTheMainThread) {
  if (!ThIsMainThread()) GTEST_SKIP() << "the thread layer was started on another thread";
  platform::GetQueueStatus(0);
  ASSERT_TRUE(platform::PostThreadMessage(platform::OsThreadId(), platform::WM_USER, 0, 0));
  CDSetTickHook(SlowTick);
  ASSERT_EQ(CDMgrInit(), 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!gInSlowTick && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(gInSlowTick);
  CDMgrFinish();
  EXPECT_FALSE(gInSlowTick) << "the finish returned while the thread was still in its tick";
  CDSetTickHook(nullptr);
  platform::MSG msg;
  while (platform::PeekMessage(&msg, 0, 0, 0, platform::PM_REMOVE)) {
  }
}
