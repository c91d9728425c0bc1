// Flattening and unflattening a 1 MB array of doubles and an array of
// clusters {I32, DBL}, against memcpy of the same bytes in the same run.
// The goal for numeric arrays is at most twice the time of memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio_reporter.h"
#include "zr/data_size.h"
#include "zr/flatten.h"
#include "zr/memory.h"
#include "zr/typed_data.h"

namespace {

constexpr int32 kBytes = 1 << 20;

// 1-D variable DBL array; 1-D variable array of cluster {I32, DBL}.
const uInt8 kDoubles[] = {0x0E, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x04, 0x00, 0x0A, 0x00};
const uInt8 kClusters[] = {0x18, 0x00, 0x40, 0x00, 0x01, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x0E, 0x00,
                           0x50, 0x00, 0x02, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x0A, 0x00};

struct Fixture {
  explicit Fixture(const uInt8 *td, int32 elementSize) : td(td) {
    const int32 count = kBytes / elementSize;
    array = DSNewHClr(size_t(4 + count * elementSize));
    std::memcpy(*array, &count, 4);
    for (int32 i = 4; i < 4 + count * elementSize; ++i) (*array)[i] = uInt8(i * 7);
    flat.resize(size_t(FlatSize(td, &array)));
    FlattenData(flat.data(), td, &array);
    copy.resize(flat.size());
  }
  ~Fixture() {
    DeflateData(td, &array, &array + 1);
    DeflateData(td, &back, &back + 1);
  }
  const uInt8 *td;
  UHandle array = nullptr, back = nullptr;
  std::vector<uInt8> flat, copy;
};

// Made after the memory zones start and freed before they stop.
Fixture *gDoubles = nullptr, *gClusters = nullptr;
Fixture &Doubles() { return *gDoubles; }
Fixture &Clusters() { return *gClusters; }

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
void Unflatten(benchmark::State &state, Fixture &f) {
  for (auto _ : state) {
    UnflattenDataCore(f.flat.data(), 0, f.td, &f.back, int32(f.flat.size()), 0);
    benchmark::ClobberMemory();
  }
}

void MemcpyDoubles(benchmark::State &s) { Memcpy(s, Doubles()); }
void FlattenDoubles(benchmark::State &s) { Flatten(s, Doubles()); }
void UnflattenDoubles(benchmark::State &s) { Unflatten(s, Doubles()); }
void MemcpyClusters(benchmark::State &s) { Memcpy(s, Clusters()); }
void FlattenClusters(benchmark::State &s) { Flatten(s, Clusters()); }
void UnflattenClusters(benchmark::State &s) { Unflatten(s, Clusters()); }

BENCHMARK(MemcpyDoubles);
BENCHMARK(FlattenDoubles);
BENCHMARK(UnflattenDoubles);
BENCHMARK(MemcpyClusters);
BENCHMARK(FlattenClusters);
BENCHMARK(UnflattenClusters);

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (MemInit() != kErrNone) return 1;
  gDoubles = new Fixture(kDoubles, 8);
  gClusters = new Fixture(kClusters, 12);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("flatten / memcpy, doubles", "FlattenDoubles", "MemcpyDoubles", 2.0);
  reporter.PrintRatio("unflatten / memcpy, doubles", "UnflattenDoubles", "MemcpyDoubles", 2.0);
  reporter.PrintRatio("flatten / memcpy, clusters", "FlattenClusters", "MemcpyClusters", 0);
  reporter.PrintRatio("unflatten / memcpy, clusters", "UnflattenClusters", "MemcpyClusters", 0);
  delete gDoubles;
  delete gClusters;
  MemFinish();
  benchmark::Shutdown();
  return 0;
}
