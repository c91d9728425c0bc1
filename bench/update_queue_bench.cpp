// Values of running code on their way to the main thread, in one run: a
// writer thread stands for the execution thread and writes 100 controls
// per round through their data controllers (each write under the entry's
// lock, queueing one update entry); the main thread then runs the batching
// timer's handler, which drains the data space's update queue and moves
// every value from its transfer copy into the operate data. The controls
// publish to a data-sharing binding and the data space has no panel, so
// every write is queued and nothing is drawn: the row measures the queue.
// The occurrences and the window timers run as in the application, so
// that each round starts the batching timer, and its drain stops it.
// The reference does the same job with a std::deque of the same 16-byte
// entries under a std::mutex with a condition variable: the writer stores
// the value and appends its entry under the lock and notifies; the
// consumer waits on the condition, takes the entries and copies each value
// (goal: at most 2 times).
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "bench/ratio_main.h"
#include "bench/round_writer.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/fpdco.h"
#include "zr/main_event_services.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/thread.h"
#include "zr/ui_services.h"
#include "zr/update_queue.h"
#include "zr/vi.h"

namespace {

constexpr int32 kCount = 100;
// The data space: header, controller table, then per controller a 12-byte
// transfer header and five 4-byte copies.
constexpr int32 kTable = ZR_DS_HEADER_SIZE, kPerController = ZR_XFER_SIZE + 5 * 4;
constexpr int32 kAreas = kTable + kCount * ZR_FPDCO_SIZE;
constexpr size_t kDataSpaceSize = size_t(kAreas + kCount * kPerController);
constexpr uInt8 kPublishes = 0x81;  // entry byte 47: the control publishes to a binding

struct Transfer {
  VI vi;
  std::vector<uInt8> block = std::vector<uInt8>(kDataSpaceSize + 16);
  UPtr ds = nullptr;
  HeapUpdateQueue *queue = nullptr;
};

// Made after the engine's managers start (a VI record needs them).
Transfer *gTransfer = nullptr;

bool MakeTransfer(Transfer *t) {
  t->ds = t->block.data() + (16 - uintptr_t(t->block.data()) % 16) % 16;
  UPtr ds = t->ds;
  DSField<int32>(ds, ZR_DS_CONTROLLER_COUNT) = kCount;
  DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) = reinterpret_cast<FPDCO *>(ds + kTable);
  DSField<uInt8>(ds, ZR_DS_THREADED) = 1;
  // The data space's handle is the address of the pointer to it.
  DSField<UHandle>(ds, ZR_DS_SELF_HANDLE) = &t->ds;
  DSField<VI *>(ds, ZR_DS_VI) = &t->vi;
  t->vi.dataSpace = &t->ds;
  t->queue = NewUpdateQueue(kCount);
  if (!t->queue) return false;
  DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE) = t->queue;
  for (int32 i = 0; i < kCount; ++i) {
    FPDCO *c = DSController(ds, i);
    *c = {};
    c->index = int16(i);
    c->flat = 1;
    c->headerOffset = kAreas + i * kPerController;
    c->dataOffset = c->headerOffset + ZR_XFER_SIZE;
    c->dataSize = 4;
    c->copyProc = 3;  // four bytes
    c->flagsByte = kPublishes;
    if (FPDCOSetTransferLock(FPDCOTransfer(ds, c), 1) != kErrNone) return false;
  }
  return true;
}

void DropTransfer(Transfer *t) {
  if (!t->ds) return;
  DiscardUpdateQueue(t->ds);
  FPDCODisposeTransferLocks(t->ds);
  if (t->queue) DisposeUpdateQueue(t->queue);
}

int32 OperateValue(int32 i) {
  int32 v = 0;
  std::memcpy(&v, FPDCOData(gTransfer->ds, DSController(gTransfer->ds, i), kCopyValue), 4);
  return v;
}

// The execution thread's round: every control's value written.
void WriteControls(int32 base) {
  for (int32 i = 0; i < kCount; ++i) {
    const int32 v = base + i;
    (void)FPDCOWrite(gTransfer->ds, i, &v, kFPDCOWriteForced);
  }
}

void UpdateQueue(benchmark::State &state) {
  RoundWriter writer(WriteControls);
  int32 base = 1000;
  writer.Round(base);
  HandleUpdateQueueTimer();
  if (OperateValue(kCount - 1) != base + kCount - 1) {
    state.SkipWithError("the drained values did not reach the operate data");
    return;
  }
  for (auto _ : state) {
    writer.Round(base += kCount);
    HandleUpdateQueueTimer();
  }
  if (OperateValue(kCount - 1) != base + kCount - 1) state.SkipWithError("the last round was not drained");
}

// The reference: the same entries in a std::deque under a std::mutex, a
// condition variable to wake the consumer, the value in a transfer slot
// and the consumer's copy in an operate slot.
struct DequeTransfer {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<UpdateQueueEntry> entries;
  int32 transfer[kCount] = {};
  int32 operate[kCount] = {};
};
DequeTransfer *gDeque = nullptr;

void WriteDeque(int32 base) {
  for (int32 i = 0; i < kCount; ++i) {
    {
      std::lock_guard<std::mutex> lock(gDeque->mutex);
      gDeque->transfer[i] = base + i;
      gDeque->entries.push_back({nullptr, kUQUpdateControl, i, 0});
    }
    gDeque->ready.notify_one();
  }
}

void DrainDeque() {
  std::unique_lock<std::mutex> lock(gDeque->mutex);
  for (int32 taken = 0; taken < kCount;) {
    gDeque->ready.wait(lock, [] { return !gDeque->entries.empty(); });
    while (!gDeque->entries.empty()) {
      const UpdateQueueEntry e = gDeque->entries.front();
      gDeque->entries.pop_front();
      gDeque->operate[e.a] = gDeque->transfer[e.a];
      ++taken;
    }
  }
}

void MutexDeque(benchmark::State &state) {
  DequeTransfer transfer;
  gDeque = &transfer;
  RoundWriter writer(WriteDeque);
  int32 base = 1000;
  for (auto _ : state) {
    writer.Round(base += kCount);
    DrainDeque();
  }
  if (transfer.operate[kCount - 1] != base + kCount - 1) state.SkipWithError("the last round was not copied");
  gDeque = nullptr;
}

BENCHMARK(UpdateQueue);
BENCHMARK(MutexDeque);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             if (MemInit() != kErrNone) return false;
             ThInit();
             if (OccurInit() != kErrNone || WTimerInit() != kErrNone || WEventQueueInit(1) != kErrNone ||
                 WInitWindowSystem() != kErrNone)
               return false;
             // The batch list's mutex, as the execution engine's start
             // makes it; batching at the default period.
             ReadPanelTransferSettings();
             SetPanelTransferSettings({10, true, true});
             return MakeTransfer(gTransfer = new Transfer);
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio(
                 "100 controls written by an execution thread and drained / mutex-guarded deque with a condition "
                 "variable ratio",
                 "UpdateQueue", "MutexDeque", 2.0);
           },
       .tearDown =
           [] {
             if (gTransfer) DropTransfer(gTransfer);
             delete gTransfer;
             gTransfer = nullptr;
             DisposeDeferredUpdates();
             WTermWindowSystem();
             WTimerTerm();
             EndOccurrences();
           }});
}
