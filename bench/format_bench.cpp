// Format Into String of "%d %.3f %s" against snprintf of the same, and
// Scan From String of the result against sscanf, in one run. The goal is a
// ratio of at most 3 for each in a build without sanitizers.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/ratio_main.h"
#include "zr/format_string.h"
#include "zr/fpu.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/thread.h"

namespace {

// A power of two, because the loops index with i & (kSampleSize - 1): at i = 256 the mask 255
// gives 0 again without a division. The engine call and its C library counterpart walk the same
// 256 samples in the same order, so their times can be compared.
constexpr int kSampleSize = 256;

// Descriptors in memory: {u16 size, code, flags}, a string with its bound.
alignas(4) const uInt8 kI32[4] = {4, 0, TypeCode::I32, 0};
alignas(4) const uInt8 kDBL[4] = {4, 0, TypeCode::DBL, 0};
// The size counts the bound as well, 8 bytes against 4 for the numbers. The four 0xFF bytes read
// as -1 in a signed 32-bit integer.
alignas(4) const uInt8 kString[8] = {8, 0, TypeCode::String, 0, 0xFF, 0xFF, 0xFF, 0xFF};

struct Sample {
  std::vector<int32> integers;
  std::vector<double> reals;
  // The products stay inside int (255 * 104729 is 26705895), and the remainders spread the
  // integers over -100000 to 100000 and the reals over about -1003 to 1003. For i = 1 they give
  // -92081 and -895271 / 997, which "%.3f" prints as -897.965.
  Sample() {
    for (int i = 0; i < kSampleSize; ++i) {
      integers.push_back((i * 7919) % 200001 - 100000);
      reals.push_back(double((i * 104729) % 2000001 - 1000000) / 997.0);
    }
  }
};

const Sample &TheSample() {
  static const Sample sample;
  return sample;
}

// The caller owns the handle and disposes of it with DSDisposeHandle.
LStrHandle MakeLStr(const char *text) {
  LStrHandle h = nullptr;
  (void)LStrFromPtr(&h, int32(strlen(text)), text);
  return h;
}

void FormatIntoStringBench(benchmark::State &state) {
  const Sample &sample = TheSample();
  LStrHandle format = MakeLStr("%d %.3f %s"), word = MakeLStr("word"), out = nullptr;
  int32 integer;
  double real;
  // One zero word, then a descriptor address and a data address for each of the three arguments: 1
  // + 3 * 2 = 7. Since the block holds addresses, the loop only assigns integer and real; the
  // string's entry points at the handle variable itself.
  uintptr_t words[7] = {0, uintptr_t(kI32), uintptr_t(&integer), uintptr_t(kDBL), uintptr_t(&real),
                        uintptr_t(kString), uintptr_t(&word)};
  int i = 0;
  for (auto _ : state) {
    integer = sample.integers[i & (kSampleSize - 1)];
    // i advances only here, after integer is read, so both values come from one sample.
    real = sample.reals[i++ & (kSampleSize - 1)];
    benchmark::DoNotOptimize(
        FormatIntoString(0, format, nullptr, &out, 3, reinterpret_cast<FormatArgBlock *>(words)));
  }
  DSDisposeHandle(UHandle(format));
  DSDisposeHandle(UHandle(word));
  DSDisposeHandle(UHandle(out));
}

void SnprintfBench(benchmark::State &state) {
  const Sample &sample = TheSample();
  char text[128];
  int i = 0;
  for (auto _ : state) {
    const int32 integer = sample.integers[i & (kSampleSize - 1)];
    const double real = sample.reals[i++ & (kSampleSize - 1)];
    benchmark::DoNotOptimize(snprintf(text, sizeof text, "%d %.3f %s", int(integer), real, "word"));
  }
}

// The texts to scan, written once.
const std::vector<std::vector<char>> &Texts() {
  static const std::vector<std::vector<char>> texts = [] {
    std::vector<std::vector<char>> all;
    for (int i = 0; i < kSampleSize; ++i) {
      char text[128];
      const int n = snprintf(text, sizeof text, "%d %.3f %s", int(TheSample().integers[size_t(i)]),
                             TheSample().reals[size_t(i)], "word");
      // n leaves out the terminator; n + 1 keeps it, as strlen in MakeLStr and sscanf both need
      // it.
      all.emplace_back(text, text + n + 1);
    }
    return all;
  }();
  return texts;
}

void ScanFromStringBench(benchmark::State &state) {
  std::vector<LStrHandle> inputs;
  // The handles are made before the loop, so the conversion is not timed.
  for (const std::vector<char> &text : Texts()) inputs.push_back(MakeLStr(text.data()));
  LStrHandle format = MakeLStr("%d %f %s"), word = nullptr;
  int32 integer;
  double real;
  uintptr_t words[7] = {0, uintptr_t(kI32), uintptr_t(&integer), uintptr_t(kDBL), uintptr_t(&real),
                        uintptr_t(kString), uintptr_t(&word)};
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ScanFromString(0, format, inputs[size_t(i++ & (kSampleSize - 1))], nullptr, 0, nullptr,
                                            3, nullptr, reinterpret_cast<FormatArgBlock *>(words)));
  }
  for (LStrHandle h : inputs) DSDisposeHandle(UHandle(h));
  DSDisposeHandle(UHandle(format));
  DSDisposeHandle(UHandle(word));
}

void SscanfBench(benchmark::State &state) {
  int integer;
  double real;
  // Room for the 63 characters that %63s allows and the terminator.
  char word[64];
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        sscanf(Texts()[size_t(i++ & (kSampleSize - 1))].data(), "%d %lf %63s", &integer, &real, word));
  }
}

// The function names become the benchmark names that main passes to PrintRatio, so a rename must
// change both.
BENCHMARK(FormatIntoStringBench);
BENCHMARK(SnprintfBench);
BENCHMARK(ScanFromStringBench);
BENCHMARK(SscanfBench);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                // A failed MemInit returns false before the other three calls run.
                                if (MemInit() != kErrNone) return false;
                                ThInit();
                                FPUReset();
                                PowersOfTenInit();
                                return true;
                              },
                          .printRatios = [](const RatioReporter &reporter) {
                            reporter.PrintRatio("FormatIntoString / snprintf(\"%d %.3f %s\")",
                                                "FormatIntoStringBench", "SnprintfBench", 3.0);
                            reporter.PrintRatio("ScanFromString / sscanf(\"%d %lf %s\")", "ScanFromStringBench",
                                                "SscanfBench", 3.0);
                          }});
}
