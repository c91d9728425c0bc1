// Flattening and unflattening against memcpy of the same bytes in the same
// run: a 1 MB array of doubles, an array of clusters {I32, DBL}, a
// 1 000 000-element string array and an array of 500 000 clusters
// {I32, String, DBL, String} (1 000 000 strings). String values are
// flattened into a long string and unflattened both into an empty value
// (the previous result is released outside the timing) and into the value
// the previous iteration made. The goal is at most twice the time of
// memcpy.
//
// The unflattening benchmarks read once before they are timed. The first
// read into an empty value makes a million master pointers and touches
// tens of MB of pages fresh from the system, which later reads reuse;
// memcpy copies into a buffer touched when it was made. Timed cold, that
// first read decided the figure whenever it alone outlasted the minimum
// time (on a loaded machine, 0.5 to 0.9 s against 0.1 s warm), so the
// ratio swung fivefold from one run to the next.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio_main.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

constexpr int32 kBytes = 1 << 20;
constexpr int32 kStrings = 1000000;

// 1-D variable DBL array; 1-D variable array of cluster {I32, DBL}; 1-D
// variable string array; 1-D variable array of cluster {I32, String, DBL,
// String}.
const uInt8 kDoubles[] = {0x0E, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x0A, 0x00};
const uInt8 kClusters[] = {0x18, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0E, 0x00,
                           0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x0A, 0x00};
const uInt8 kStringArray[] = {0x12, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF,
                              0xFF, 0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
const uInt8 kStringClusters[] = {0x28, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
                                 0x1E, 0x00, 0x50, 0x00, 0x04, 0x00, 0x04, 0x00, 0x03, 0x00,
                                 0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00,
                                 0x0A, 0x00, 0x08, 0x00, 0x30, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};

// A string of 0 to 23 letters, the length varying with n.
UHandle MakeString(int32 n) {
  const int32 length = (n * 7) % 24;
  UHandle h = DSNewHandle(size_t(4 + length));
  std::memcpy(*h, &length, 4);
  for (int32 i = 0; i < length; ++i) (*h)[4 + i] = uInt8('a' + (n + i) % 26);
  return h;
}

struct Fixture {
  // count elements of elementSize bytes, each filled by fill(element, i).
  template <typename Fill>
  Fixture(const uInt8 *td, int32 count, int32 elementSize, Fill fill) : td(td) {
    array = DSNewHClr(size_t(4 + int64(count) * elementSize));
    std::memcpy(*array, &count, 4);
    for (int32 i = 0; i < count; ++i) fill(*array + 4 + int64(i) * elementSize, i);
    flat.resize(size_t(FlatSize(td, &array)));
    FlattenData(flat.data(), td, &array);
    copy.resize(flat.size());
  }
  ~Fixture() {
    DeflateData(td, &array, &array + 1);
    DeflateData(td, &back, &back + 1);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
  }
  const uInt8 *td;
  UHandle array = nullptr, back = nullptr;
  LStrHandle text = nullptr;
  std::vector<uInt8> flat, copy;
};

// Made after the memory zones start and freed before they stop.
Fixture *gDoubles = nullptr, *gClusters = nullptr, *gStrings = nullptr, *gStringClusters = nullptr;

void MakeFixtures() {
  auto bytes = [](uInt8 *element, int32 i, int32 size) {
    for (int32 b = 0; b < size; ++b) element[b] = uInt8((4 + i * size + b) * 7);
  };
  gDoubles = new Fixture(kDoubles, kBytes / 8, 8, [&](uInt8 *e, int32 i) { bytes(e, i, 8); });
  gClusters = new Fixture(kClusters, kBytes / 12, 12, [&](uInt8 *e, int32 i) { bytes(e, i, 12); });
  gStrings = new Fixture(kStringArray, kStrings, 4, [](uInt8 *e, int32 i) {
    const UHandle s = MakeString(i);
    std::memcpy(e, &s, 4);
  });
  gStringClusters = new Fixture(kStringClusters, kStrings / 2, 20, [](uInt8 *e, int32 i) {
    const double value = i * 0.25;
    const UHandle name = MakeString(i), unit = MakeString(i + 5);
    std::memcpy(e, &i, 4);
    std::memcpy(e + 4, &name, 4);
    std::memcpy(e + 8, &value, 8);
    std::memcpy(e + 16, &unit, 4);
  });
}

void FreeFixtures() {
  for (Fixture *f : {gDoubles, gClusters, gStrings, gStringClusters}) delete f;
}

void Memcpy(benchmark::State &state, Fixture &f) {
  for (auto _ : state) {
    std::memcpy(f.copy.data(), f.flat.data(), f.flat.size());
    benchmark::ClobberMemory();
  }
}
void Flatten(benchmark::State &state, Fixture &f) {
  for (auto _ : state) {
    FlattenData(f.copy.data(), f.td, &f.array);
    benchmark::ClobberMemory();
  }
}
// Into a long string, sized by the flattener itself.
void FlattenToString(benchmark::State &state, Fixture &f) {
  for (auto _ : state) {
    if (FlattenToLStr(&f.text, f.td, &f.array, 0) != kErrNone) state.SkipWithError("flatten failed");
    benchmark::ClobberMemory();
  }
}
// Reads the flat bytes into f.back; releases what it holds.
void ReadBack(Fixture &f) { UnflattenDataCore(f.flat.data(), 0, f.td, &f.back, int32(f.flat.size()), 0); }
void ReleaseBack(Fixture &f) {
  DeflateData(f.td, &f.back, &f.back + 1);
  f.back = nullptr;
}

// Into the value the previous iteration made.
void Unflatten(benchmark::State &state, Fixture &f) {
  ReadBack(f);
  for (auto _ : state) {
    ReadBack(f);
    benchmark::ClobberMemory();
  }
}
void UnflattenIntoEmpty(benchmark::State &state, Fixture &f) {
  ReleaseBack(f);
  ReadBack(f);
  for (auto _ : state) {
    state.PauseTiming();
    ReleaseBack(f);
    state.ResumeTiming();
    ReadBack(f);
    benchmark::ClobberMemory();
  }
}

void MemcpyDoubles(benchmark::State &s) { Memcpy(s, *gDoubles); }
void FlattenDoubles(benchmark::State &s) { Flatten(s, *gDoubles); }
void UnflattenDoubles(benchmark::State &s) { Unflatten(s, *gDoubles); }
void MemcpyClusters(benchmark::State &s) { Memcpy(s, *gClusters); }
void FlattenClusters(benchmark::State &s) { Flatten(s, *gClusters); }
void UnflattenClusters(benchmark::State &s) { Unflatten(s, *gClusters); }
void MemcpyStrings(benchmark::State &s) { Memcpy(s, *gStrings); }
void FlattenStrings(benchmark::State &s) { FlattenToString(s, *gStrings); }
void UnflattenStringsEmpty(benchmark::State &s) { UnflattenIntoEmpty(s, *gStrings); }
void UnflattenStringsExisting(benchmark::State &s) { Unflatten(s, *gStrings); }
void MemcpyStringClusters(benchmark::State &s) { Memcpy(s, *gStringClusters); }
void FlattenStringClusters(benchmark::State &s) { FlattenToString(s, *gStringClusters); }
void UnflattenStringClustersEmpty(benchmark::State &s) { UnflattenIntoEmpty(s, *gStringClusters); }
void UnflattenStringClustersExisting(benchmark::State &s) { Unflatten(s, *gStringClusters); }

BENCHMARK(MemcpyDoubles);
BENCHMARK(FlattenDoubles);
BENCHMARK(UnflattenDoubles);
BENCHMARK(MemcpyClusters);
BENCHMARK(FlattenClusters);
BENCHMARK(UnflattenClusters);
BENCHMARK(MemcpyStrings);
BENCHMARK(FlattenStrings);
BENCHMARK(UnflattenStringsEmpty);
BENCHMARK(UnflattenStringsExisting);
BENCHMARK(MemcpyStringClusters);
BENCHMARK(FlattenStringClusters);
BENCHMARK(UnflattenStringClustersEmpty);
BENCHMARK(UnflattenStringClustersExisting);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             if (MemInit() != kErrNone) return false;
             MakeFixtures();
             return true;
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio("flatten / memcpy, doubles", "FlattenDoubles", "MemcpyDoubles", 2.0);
             reporter.PrintRatio("unflatten / memcpy, doubles", "UnflattenDoubles", "MemcpyDoubles", 2.0);
             reporter.PrintRatio("flatten / memcpy, clusters", "FlattenClusters", "MemcpyClusters", 2.0);
             reporter.PrintRatio("unflatten / memcpy, clusters", "UnflattenClusters", "MemcpyClusters", 2.0);
             reporter.PrintRatio("flatten to a string / memcpy, strings", "FlattenStrings", "MemcpyStrings", 2.0);
             reporter.PrintRatio("unflatten into empty / memcpy, strings", "UnflattenStringsEmpty", "MemcpyStrings",
                                 2.0);
             reporter.PrintRatio("unflatten into existing / memcpy, strings", "UnflattenStringsExisting",
                                 "MemcpyStrings", 2.0);
             reporter.PrintRatio("flatten to a string / memcpy, string clusters", "FlattenStringClusters",
                                 "MemcpyStringClusters", 2.0);
             reporter.PrintRatio("unflatten into empty / memcpy, string clusters", "UnflattenStringClustersEmpty",
                                 "MemcpyStringClusters", 2.0);
             reporter.PrintRatio("unflatten into existing / memcpy, string clusters",
                                 "UnflattenStringClustersExisting", "MemcpyStringClusters", 2.0);
           },
       .tearDown =
           [] {
             FreeFixtures();
             MemFinish();
           }});
}
