// The cost of reaching an engine routine through its slot of the routine
// table, as compiled code does, against calling the same routine directly,
// in one run, with the ratio of their times (goal: at most 1.2). Each pair
// calls one routine of a family: a long-string compare, the millisecond
// clock, and a handle made and disposed.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/ratio_main.h"
#include "zr/memory.h"
#include "zr/run_time_routine_table.h"
#include "zr/strings.h"
#include "zr/thread.h"
#include "zr/time.h"

namespace {
LStrHandle gLeft = nullptr, gRight = nullptr;

LStrHandle NewText(const char *text) {
  const size_t length = strlen(text);
  auto h = reinterpret_cast<LStrHandle>(DSNewHClr(4 + length));
  if (h) {
    (*h)->cnt = int32(length);
    memcpy((*h)->str, text, length);
  }
  return h;
}

// The slot's routine as the table holds it; the table word is read on
// every call, as code that calls through the table reads it.
template <typename Function>
Function *ThroughTable(int32 slot) {
  void **table = RunTimeRoutineTable();
  benchmark::DoNotOptimize(table);
  return reinterpret_cast<Function *>(table[slot]);
}

void CompareDirect(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(LStrHandleCmp(gLeft, gRight));
}
void CompareThroughTable(benchmark::State &state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(ThroughTable<int32(LStrHandle, LStrHandle)>(kSlotLStrHandleCmp)(gLeft, gRight));
}
void ClockDirect(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(MilliSecs());
}
void ClockThroughTable(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(ThroughTable<uInt32()>(kSlotMilliSecs)());
}
void HandleDirect(benchmark::State &state) {
  for (auto _ : state) {
    UHandle h = DSNewHClr(32);
    benchmark::DoNotOptimize(h);
    (void)DSDisposeHandle(h);
  }
}
void HandleThroughTable(benchmark::State &state) {
  for (auto _ : state) {
    UHandle h = ThroughTable<UHandle(size_t)>(kSlotDSNewHClr)(32);
    benchmark::DoNotOptimize(h);
    (void)ThroughTable<MgErr(UHandle)>(kSlotDSDisposeHandle)(h);
  }
}

BENCHMARK(CompareDirect);
BENCHMARK(CompareThroughTable);
BENCHMARK(ClockDirect);
BENCHMARK(ClockThroughTable);
BENCHMARK(HandleDirect);
BENCHMARK(HandleThroughTable);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             if (MemInit() != kErrNone) return false;
             ThInit();
             gLeft = NewText("a long string that the compare walks to its end, nearly");
             gRight = NewText("a long string that the compare walks to its end, nearby");
             return gLeft && gRight;
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio("long-string compare, through the table / direct", "CompareThroughTable",
                                 "CompareDirect", 1.2);
             reporter.PrintRatio("millisecond clock, through the table / direct", "ClockThroughTable", "ClockDirect",
                                 1.2);
             reporter.PrintRatio("handle made and disposed, through the table / direct", "HandleThroughTable",
                                 "HandleDirect", 1.2);
           },
       .tearDown =
           [] {
             (void)DSDisposeHandle(UHandle(gLeft));
             (void)DSDisposeHandle(UHandle(gRight));
           }});
}
