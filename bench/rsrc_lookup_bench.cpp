// Lookups by type and id in an open resource file of 10 000 resources
// against a std::unordered_map of the same keys, in one run, with the ratio
// of their times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/thread.h"

namespace {

constexpr int32 kTypes = 10;
constexpr int32 kPerType = 1000;

// Types "TY00" to "TY09".
uInt32 TypeCode(int32 k) { return uInt32('T') | uInt32('Y') << 8 | uInt32('0') << 16 | uInt32('0' + k) << 24; }

// The keys in a fixed shuffled order, the same for both sides.
std::vector<std::pair<uInt32, int32>> Keys() {
  std::vector<std::pair<uInt32, int32>> keys;
  uInt32 state = 2024;
  for (int32 i = 0; i < kTypes * kPerType; ++i) {
    state = state * 1103515245u + 12345u;
    const int32 k = int32((state >> 8) % kTypes);
    state = state * 1103515245u + 12345u;
    keys.emplace_back(TypeCode(k), int32((state >> 8) % kPerType) * 3);
  }
  return keys;
}

ResRefnum gFile = 0;

void ResourceFileLookup(benchmark::State &state) {
  const auto keys = Keys();
  size_t i = 0;
  for (auto _ : state) {
    const auto &key = keys[i++ % keys.size()];
    UHandle h = nullptr;
    (void)RGet(gFile, key.first, key.second, &h);
    benchmark::DoNotOptimize(h);
  }
}

void UnorderedMapLookup(benchmark::State &state) {
  std::unordered_map<uint64_t, UHandle> map;
  for (int32 k = 0; k < kTypes; ++k)
    for (int32 n = 0; n < kPerType; ++n) map[uint64_t(TypeCode(k)) << 32 | uInt32(n * 3)] = nullptr;
  const auto keys = Keys();
  size_t i = 0;
  for (auto _ : state) {
    const auto &key = keys[i++ % keys.size()];
    auto found = map.find(uint64_t(key.first) << 32 | uInt32(key.second));
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(ResourceFileLookup);
BENCHMARK(UnorderedMapLookup);

// Keeps each run's time per iteration for the ratio.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run> &runs) override {
    for (const Run &run : runs)
      if (run.iterations > 0) times[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::unordered_map<std::string, double> times;
};

// A file of kTypes x kPerType resources, written by the engine and opened
// read-only; every resource is loaded once so that lookups are measured.
bool MakeFile(const std::string &name) {
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), &path) != 0) return false;
  bool ok = RCreateFile(path, 1, FourCharTag("ZORL"), FourCharTag("ZRRS"), 0) == 0;
  ResRefnum r = 0;
  ok = ok && ROpenFile(path, 0, &r, nullptr, nullptr) == 0;
  for (int32 k = 0; ok && k < kTypes; ++k)
    for (int32 n = 0; ok && n < kPerType; ++n) ok = RAdd(AZNewHandle(8), r, TypeCode(k), n * 3, nullptr) == 0;
  ok = ok && RCloseFile(r) == 0 && ROpenFile(path, 1, &gFile, nullptr, nullptr) == 0;
  for (const auto &key : Keys()) {
    UHandle h = nullptr;
    ok = ok && RGet(gFile, key.first, key.second, &h) == 0;
  }
  FDestroyPath(&path);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (MemInit() != kErrNone) return 1;
  ThInit();
  if (RMgrInit() != kErrNone) return 1;
  const char *base = getenv("TMPDIR");
  std::string folder = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrrsrc-XXXXXX";
  if (!mkdtemp(folder.data()) || !MakeFile(folder + "/lookup.rsrc")) {
    fprintf(stderr, "cannot make the resource file\n");
    return 1;
  }
  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double file = reporter.times["ResourceFileLookup"], map = reporter.times["UnorderedMapLookup"];
  if (file > 0 && map > 0) printf("resource file / unordered_map lookup time ratio: %.2f\n", file / map);
  (void)RCloseFile(gFile);
  std::filesystem::remove_all(folder);
  RMgrExit();
  benchmark::Shutdown();
  return 0;
}
