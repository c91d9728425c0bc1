// Lookups by type and id (RGet) in open resource files of two shapes, 10
// types of 1000 resources and 100 types of 100, against the same keys in a
// std::map behind a mutex (the fair reference: the resource manager is
// thread-safe too) and in a bare std::unordered_map, in one run, with the
// ratios of their times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/ratio_main.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/thread.h"

namespace {

struct Shape {
  const char *name;
  int32 types;
  int32 perType;
};

const Shape kShapes[] = {{"10x1000", 10, 1000}, {"100x100", 100, 100}};

// Types "TY00" to "TY99".
uInt32 TypeCode(int32 k) {
  return uInt32('T') | uInt32('Y') << 8 | uInt32('0' + k / 10) << 16 | uInt32('0' + k % 10) << 24;
}

uint64_t MapKey(uInt32 type, int32 id) { return uint64_t(type) << 32 | uInt32(id); }

// The standard hash of a 64-bit key is the key cut to size_t here, which
// drops the type: every type's id n would share one bucket.
struct KeyHash {
  size_t operator()(uint64_t key) const { return size_t(uInt32(key >> 32) * 0x9E3779B1u ^ uInt32(key)); }
};

// Every key of a shape once, in a fixed shuffled order, the same for every
// side. Ids are multiples of 3.
std::vector<std::pair<uInt32, int32>> Keys(const Shape &shape) {
  std::vector<std::pair<uInt32, int32>> keys;
  for (int32 k = 0; k < shape.types; ++k)
    for (int32 n = 0; n < shape.perType; ++n) keys.emplace_back(TypeCode(k), n * 3);
  uInt32 state = 2024;
  for (size_t i = keys.size() - 1; i > 0; --i) {
    state = state * 1103515245u + 12345u;
    std::swap(keys[i], keys[(state >> 8) % (i + 1)]);
  }
  return keys;
}

ResRefnum gFiles[2];

void ResourceFileLookup(benchmark::State &state, int32 shape) {
  const auto keys = Keys(kShapes[shape]);
  const ResRefnum file = gFiles[shape];
  size_t i = 0;
  for (auto _ : state) {
    const auto &key = keys[i++ % keys.size()];
    UHandle h = nullptr;
    (void)RGet(file, key.first, key.second, &h);
    benchmark::DoNotOptimize(h);
  }
}

void MutexMapLookup(benchmark::State &state, int32 shape) {
  const auto keys = Keys(kShapes[shape]);
  std::map<uint64_t, UHandle> map;
  for (const auto &key : keys) map[MapKey(key.first, key.second)] = nullptr;
  std::mutex lock;
  size_t i = 0;
  for (auto _ : state) {
    const auto &key = keys[i++ % keys.size()];
    UHandle h = nullptr;
    {
      std::lock_guard<std::mutex> guard(lock);
      auto found = map.find(MapKey(key.first, key.second));
      if (found != map.end()) h = found->second;
    }
    benchmark::DoNotOptimize(h);
  }
}

void UnorderedMapLookup(benchmark::State &state, int32 shape) {
  const auto keys = Keys(kShapes[shape]);
  std::unordered_map<uint64_t, UHandle, KeyHash> map;
  for (const auto &key : keys) map[MapKey(key.first, key.second)] = nullptr;
  size_t i = 0;
  for (auto _ : state) {
    const auto &key = keys[i++ % keys.size()];
    auto found = map.find(MapKey(key.first, key.second));
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK_CAPTURE(ResourceFileLookup, 10x1000, 0);
BENCHMARK_CAPTURE(MutexMapLookup, 10x1000, 0);
BENCHMARK_CAPTURE(UnorderedMapLookup, 10x1000, 0);
BENCHMARK_CAPTURE(ResourceFileLookup, 100x100, 1);
BENCHMARK_CAPTURE(MutexMapLookup, 100x100, 1);
BENCHMARK_CAPTURE(UnorderedMapLookup, 100x100, 1);

// A file of the shape's resources, written by the engine and opened
// read-only; every resource is loaded once so that lookups are measured.
bool MakeFile(const std::string &name, const Shape &shape, ResRefnum *refnum) {
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(name.data()), int32(name.size()), &path) != 0) return false;
  bool ok = RCreateFile(path, 1, FourCharTag("ZORL"), FourCharTag("ZRRS"), 0) == 0;
  ResRefnum r = 0;
  ok = ok && ROpenFile(path, 0, &r, nullptr, nullptr) == 0;
  for (int32 k = 0; ok && k < shape.types; ++k)
    for (int32 n = 0; ok && n < shape.perType; ++n) ok = RAdd(AZNewHandle(8), r, TypeCode(k), n * 3, nullptr) == 0;
  ok = ok && RCloseFile(r) == 0 && ROpenFile(path, 1, refnum, nullptr, nullptr) == 0;
  for (const auto &key : Keys(shape)) {
    UHandle h = nullptr;
    ok = ok && RGet(*refnum, key.first, key.second, &h) == 0;
  }
  FDestroyPath(&path);
  return ok;
}

}  // namespace

int main(int argc, char **argv) {
  std::string folder;
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [&folder] {
             if (MemInit() != kErrNone) return false;
             ThInit();
             if (RMgrInit() != kErrNone) return false;
             const char *base = getenv("TMPDIR");
             folder = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrrsrc-XXXXXX";
             bool made = mkdtemp(folder.data()) != nullptr;
             for (int32 s = 0; made && s < 2; ++s)
               made = MakeFile(folder + "/" + kShapes[s].name + ".rsrc", kShapes[s], &gFiles[s]);
             if (!made) fprintf(stderr, "cannot make the resource files\n");
             return made;
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             for (const Shape &shape : kShapes) {
               const std::string file = std::string("ResourceFileLookup/") + shape.name;
               const std::string label = std::string("resource file lookup, ") + shape.name;
               reporter.PrintRatio((label + " / map behind a mutex").c_str(), file,
                                   std::string("MutexMapLookup/") + shape.name, 2.0);
               reporter.PrintRatio((label + " / unordered_map").c_str(), file,
                                   std::string("UnorderedMapLookup/") + shape.name, 0);
             }
           },
       .tearDown =
           [&folder] {
             for (ResRefnum r : gFiles) (void)RCloseFile(r);
             std::filesystem::remove_all(folder);
             RMgrExit();
           }});
}
