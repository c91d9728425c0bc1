// The type heap against plain containers, in one run: TypeIDToTD over a
// VI's type IDs against indexing a std::vector of descriptor pointers, and
// FindOrAddTD storing 10 000 distinct descriptors into a fresh type heap
// against inserting their bytes into a std::set of strings; the ratios of
// their times per item are printed. No goal is set.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "bench/ratio_main.h"
#include "data/type_heap/type_heap.h"
#include "zr/memory.h"
#include "zr/vi.h"

namespace {

constexpr int32 kIDs = 1000;
constexpr int32 kDistinct = 10000;

// An I32 named "t" and five digits: 4 bytes, the 6-character name, one pad
// byte; machine order.
std::vector<uInt8> NamedI32(int32 n) {
  std::vector<uInt8> td(12, 0);
  td[0] = 12;
  td[2] = TypeCode::I32;
  td[3] = kTDFlagName;
  td[4] = 6;
  char name[8];
  snprintf(name, sizeof name, "t%05d", int(n % 100000));
  std::memcpy(td.data() + 5, name, 6);
  return td;
}

std::vector<std::vector<uInt8>> &Descriptors() {
  static std::vector<std::vector<uInt8>> all = [] {
    std::vector<std::vector<uInt8>> made;
    for (int32 n = 0; n < kDistinct; ++n) made.push_back(NamedI32(n));
    return made;
  }();
  return all;
}

// A VI with kIDs type IDs and its front-panel heap.
struct BenchVI {
  BenchVI() {
    fp = NewObjHeap(64, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
    const int32 owner = int32(uintptr_t(&vi));
    std::memcpy(reinterpret_cast<uInt8 *>(*fp) + (*fp)->root + kHdrExtOwnerVI, &owner, 4);
    (void)RegisterVI(&vi);
    for (int32 n = 0; n < kIDs; ++n) (void)NewTypeIDForTD(fp, Descriptors()[size_t(n)].data());
  }
  ~BenchVI() {
    (void)DisposeInstrTypeRec(&vi);
    (void)DisposeObjHeap(fp);
  }
  VI vi;
  ObjHeap fp;
};

void TypeIDLookup(benchmark::State &state) {
  BenchVI vi;
  TypeDesc *td = nullptr;
  for (auto _ : state) {
    for (TypeID id = 1; id <= kIDs; ++id) benchmark::DoNotOptimize(*TypeIDToTD(&td, vi.fp, id));
  }
  state.SetItemsProcessed(state.iterations() * kIDs);
}

void VectorLookup(benchmark::State &state) {
  std::vector<const uInt8 *> table;
  for (int32 n = 0; n < kIDs; ++n) table.push_back(Descriptors()[size_t(n)].data());
  for (auto _ : state) {
    for (TypeID id = 1; id <= kIDs; ++id) benchmark::DoNotOptimize(table[size_t(id - 1)]);
  }
  state.SetItemsProcessed(state.iterations() * kIDs);
}

void InternDistinct(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    DisposeTypeManager();
    if (InitTypeManager() != kErrNone) state.SkipWithError("no type heap");
    state.ResumeTiming();
    for (const auto &td : Descriptors()) benchmark::DoNotOptimize(InternTD(td.data()));
  }
  state.SetItemsProcessed(state.iterations() * kDistinct);
}

void SetOfStrings(benchmark::State &state) {
  for (auto _ : state) {
    std::set<std::string> stored;
    for (const auto &td : Descriptors())
      benchmark::DoNotOptimize(stored.insert(std::string(td.begin(), td.end())).first);
  }
  state.SetItemsProcessed(state.iterations() * kDistinct);
}

}  // namespace

BENCHMARK(TypeIDLookup);
BENCHMARK(VectorLookup);
BENCHMARK(InternDistinct);
BENCHMARK(SetOfStrings);

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = [] { return MemInit() == kErrNone && InitTypeManager() == kErrNone; },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("TypeIDToTD / vector index time ratio", "TypeIDLookup",
                                                    "VectorLookup", 0);
                                reporter.PrintRatio("FindOrAddTD of 10000 distinct / std::set insert time ratio",
                                                    "InternDistinct", "SetOfStrings", 0);
                              },
                          .tearDown =
                              [] {
                                DisposeTypeManager();
                                MemFinish();
                              }});
}
