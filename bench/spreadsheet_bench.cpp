// ArrayToSpreadsheetString of 1000 x 100 doubles with "%.3f" against a loop
// of snprintf building the same text (TAB between elements, CR LF after
// each row) into one buffer, in one run. The goal is a ratio of at most 3
// in a build without sanitizers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/ratio_main.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/patterns.h"
#include "zr/strings.h"

namespace {

constexpr int32 kRows = 1000, kColumns = 100;

const std::vector<double> &Values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 random(7);
    std::vector<double> v(size_t(kRows) * kColumns);
    for (double &x : v) x = double(int64_t(random() % 2000001) - 1000000) / 997;
    return v;
  }();
  return values;
}

// The descriptor of a 2-D array of doubles: size, code 0x40, two dimensions
// of variable size, then the DBL element.
const uInt8 kArrayType[] = {18, 0, 0x40, 0, 2, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 4, 0, 0x0A, 0};

void ArrayToSpreadsheet(benchmark::State &state) {
  const std::vector<double> &values = Values();
  const int32 view[5] = {int32(reinterpret_cast<uintptr_t>(values.data())), kRows, 8 * kColumns, kColumns, 8};
  const uInt8 format[] = "%.3f";
  LStrHandle out = nullptr;
  for (auto _ : state) {
    if (ArrayToSpreadsheetString(reinterpret_cast<const ArrayView *>(view), kArrayType, 4, format, &out, 0, nullptr))
      state.SkipWithError("no memory");
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = double(LStrLen(*out));
  DSDisposeHandle(reinterpret_cast<UHandle>(out));
}

void SnprintfLoop(benchmark::State &state) {
  const std::vector<double> &values = Values();
  std::string text;
  for (auto _ : state) {
    text.assign(size_t(kRows) * kColumns * 16, '\0');
    size_t at = 0;
    for (int32 r = 0; r < kRows; ++r) {
      for (int32 c = 0; c < kColumns; ++c) {
        if (c) text[at++] = '\t';
        at += size_t(snprintf(&text[at], text.size() - at, "%.3f", values[size_t(r) * kColumns + size_t(c)]));
      }
      text[at++] = '\r';
      text[at++] = '\n';
    }
    text.resize(at);
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = double(text.size());
}

BENCHMARK(ArrayToSpreadsheet)->Unit(benchmark::kMillisecond);
BENCHMARK(SnprintfLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                FPUReset();
                                PowersOfTenInit();
                                return MemInit() == kErrNone;
                              },
                          .printRatios = [](const RatioReporter &reporter) {
                            reporter.PrintRatio("ArrayToSpreadsheetString / snprintf loop, 1000 x 100 \"%.3f\"",
                                                "ArrayToSpreadsheet", "SnprintfLoop", 3.0);
                          }});
}
