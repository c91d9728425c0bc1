// A chart's point appended by running code: ChartHistoryAppend of one
// double to the pending ring of a chart-history record in a data space,
// under the record's lock. The reference writes one double into a ring of
// the same capacity with the same bookkeeping (total, held, next) under a
// std::mutex (goal: at most 1.3 times).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "bench/ratio_main.h"
#include "panel/methods/transfer/chart_history_record.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {

constexpr int32 kCapacity = 1024;
// Offset of the record from the aligned start of the data space, in bytes; the record has to fit
// in the 512 bytes after it.
constexpr int32 kRecord = 512;

// Both pointers point into the block, so a copied Chart would still refer to the first one's
// memory.
struct Chart {
  std::vector<uInt8> block = std::vector<uInt8>(1024 + 16);
  UPtr ds = nullptr;
  ChartHistoryRecord *record = nullptr;
};
Chart *gChart = nullptr;

// Lays out a 4-byte element count followed by room for 1024 doubles, 8196 bytes in all. A null
// handle is passed on for MakeChart to check.
UHandle Buffer() {
  UHandle h = DSNewHClr(size_t(4 + kCapacity * 8));
  if (h) std::memcpy(*h, &kCapacity, 4);
  return h;
}

bool MakeChart(Chart *c) {
  // Moves up to the next multiple of 16: an address 8 past one gains 8, and an aligned one gains
  // 16 % 16 = 0. The block's 16 spare bytes cover the shift.
  c->ds = c->block.data() + (16 - uintptr_t(c->block.data()) % 16) % 16;
  c->record = reinterpret_cast<ChartHistoryRecord *>(c->ds + kRecord);
  *c->record = {};
  c->record->elementSize = 8;
  c->record->kind = kChartHistoryPoints;
  c->record->firstElement = 4;
  c->record->main.buffer = Buffer();
  c->record->pending.buffer = Buffer();
  // The lock call is reached only when both buffers exist; DropChart makes the matching call with
  // 0.
  return c->record->main.buffer && c->record->pending.buffer && ChartHistoryLock(c->ds, kRecord, 1) == kErrNone;
}

void DropChart(Chart *c) {
  (void)ChartHistoryLock(c->ds, kRecord, 0);
  if (c->record->main.buffer) (void)DSDisposeHandle(c->record->main.buffer);
  if (c->record->pending.buffer) (void)DSDisposeHandle(c->record->pending.buffer);
}

void ChartHistoryAppendOne(benchmark::State &state) {
  double value = 0;
  for (auto _ : state) {
    value += 1;
    if (ChartHistoryAppend(gChart->ds, &value, 1, kRecord) != kErrNone) {
      state.SkipWithError("the append failed");
      return;
    }
  }
  const ChartHistoryRecord *r = gChart->record;
  double newest;
  // The newest point lies just before next; adding the capacity first keeps the index from going
  // negative, so next = 0 gives slot 1023. The 4 skips the count, and memcpy avoids relying on the
  // double's alignment.
  std::memcpy(&newest, *r->pending.buffer + 4 + 8 * ((r->pending.next + kCapacity - 1) % kCapacity), 8);
  if (newest != value) state.SkipWithError("the newest point is not the last one appended");
  FlushChartHistory(gChart->record);
}

// The same ring and bookkeeping under a std::mutex.
struct MutexRing {
  std::mutex lock;
  int32 total = 0, held = 0, next = 0;
  std::vector<double> buffer = std::vector<double>(kCapacity);
  void Append(const double *points, int32 count) {
    std::lock_guard<std::mutex> hold(lock);
    for (int32 i = 0; i < count; ++i) {
      buffer[size_t(next)] = points[i];
      // Wraps to 0 after slot 1023, so the oldest point is the one overwritten.
      next = next + 1 == kCapacity ? 0 : next + 1;
    }
    // Held stops at the capacity once the ring is full, while total goes on counting.
    held = std::min(held + count, kCapacity);
    total += count;
  }
};

void MutexRingWrite(benchmark::State &state) {
  MutexRing ring;
  double value = 0;
  for (auto _ : state) {
    value += 1;
    ring.Append(&value, 1);
    benchmark::DoNotOptimize(ring.buffer.data());
  }
  // Same check as for the engine's ring, made after the timed loop.
  if (ring.buffer[size_t((ring.next + kCapacity - 1) % kCapacity)] != value)
    state.SkipWithError("the newest point is not the last one appended");
}

BENCHMARK(ChartHistoryAppendOne);
BENCHMARK(MutexRingWrite);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                if (MemInit() != kErrNone) return false;
                                ThInit();
                                // gChart is set before MakeChart runs, so a chart that was only
                                // partly made can still be reached by the tear-down.
                                return MakeChart(gChart = new Chart);
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("chart history append of one double / std::mutex ring write ratio",
                                                    "ChartHistoryAppendOne", "MutexRingWrite", 1.3);
                              },
                          .tearDown =
                              [] {
                                // The buffers' handles are stored in the record inside the block,
                                // so they are disposed before the delete frees it.
                                if (gChart) DropChart(gChart);
                                delete gChart;
                                gChart = nullptr;
                              }});
}
