// Loading a caller with 50 subVIs from a VI library through the linker
// (find, open, load and link every VI, then dispose them all) against
// opening the same 51 entries with the resource manager alone and reading
// the resources the loader reads, in one run, with the ratio of their
// times. The VIs are written by the project's VI fixture builders.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/ratio_main.h"
#include "data/type_heap/type_heap.h"
#include "fixtures/descriptor_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder.h"
#include "fixtures/vi_library_builder.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/linker.h"
#include "zr/linker_load.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/resources.h"
#include "zr/thread.h"
#include "zr/type_desc.h"
#include "zr/vi.h"
#include "zr/vi_library_cache.h"
#include "zr/vi_search_path.h"

namespace {

// The load check expects this many VIs plus the caller, 51 in all. The printed ratio's text spells
// out that 51, so it has to be changed by hand along with this count.
constexpr int kSubVIs = 50;
const char kTop[] = "top.vi";
// What the loader reads of every VI of these files.
const uInt32 kReadTypes[] = {FourCharTag("ZRSR"), FourCharTag("CPTM"), FourCharTag("LIvi")};

std::string gFolder;
std::string gLibrary;
std::vector<std::string> gEntries;  // the top VI first

// For n = 7 this gives "sub07.vi". The caller's links and the library's entries both take their
// names from here, so each link names an entry that exists.
std::string SubName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "sub%02d.vi", n);
  return name;
}

// A VI that needs compiling, so it loads without code, with an empty
// connector pane and the given calls.
Bytes VIFile(const std::string &name, const std::vector<std::string> &calls) {
  vifix::VISettings settings;
  settings.instrState = vifix::kCompileNeeded;
  const Bytes pane = tdb::Cluster({}).Stored();
  // The section carries the VI's own name, and its entries name the callees. Each link holds the
  // same empty pane that every VI here is built with, so caller and callee agree on it.
  vifix::LinkSection links{"ZRIN", name, {}, {}};
  for (const std::string &callee : calls) links.entries.push_back({"ZRIN", callee, {}, pane});
  return vifix::VIBuilder().Settings(settings).ConnectorPane(pane).VILinks(vifix::LinkInfoBytes({links})).Build();
}

bool WriteLibrary() {
  // Only an absolute TMPDIR is used; when it is unset or relative the folder goes under /tmp.
  const char *base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrlibload-XXXXXX";
  // mkdtemp writes the chosen name over the six X's in place, so the pattern must be a writable
  // string, and it names the real folder only after success.
  if (!mkdtemp(pattern.data())) return false;
  gFolder = pattern;
  gLibrary = gFolder + "/bench.qrb";
  std::vector<std::string> subs;
  for (int n = 0; n < kSubVIs; ++n) subs.push_back(SubName(n));
  gEntries = {kTop};
  gEntries.insert(gEntries.end(), subs.begin(), subs.end());
  VILibraryBuilder library;
  for (const std::string &name : gEntries) {
    LibFile file;
    file.name = name;
    // Only the top VI gets calls. The other entries get an empty list, which makes the call tree
    // one caller over 50 leaves.
    file.data = VIFile(name, name == kTop ? subs : std::vector<std::string>{});
    library.Add(file);
  }
  const Bytes bytes = library.Build();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before a
  // benchmark opens the library.
  std::ofstream(gLibrary, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  return true;
}

int32 ListedVIs() {
  int32 n = 0;
  for (VI *vi = TestSetHead(); vi; vi = vi->next) ++n;
  return n;
}

// Gives null when the text does not convert. The caller owns the path and releases it with
// FDestroyPath.
Path PathOf(const std::string &text) {
  Path path = nullptr;
  return FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path) == kErrNone ? path
                                                                                                          : nullptr;
}

bool SetUp() {
  if (MemInit() != kErrNone) return false;
  ThInit();
  if (RMgrInit() != kErrNone || InitLinker() != kErrNone || InitTypeManager() != kErrNone ||
      WEventQueueInit(1) != kErrNone || OccurInit() != kErrNone || ArchiveStart() != kErrNone)
    return false;
  // The subVIs lie beside the top-level VI, in its library.
  Path topVI = FMakePath(nullptr, kPathAbsolute, reinterpret_cast<ConstPStr>("\007<topvi>"), nullptr);
  const bool searchPath = topVI && SetVISearchPath(&topVI, 1) == kErrNone;
  // The outcome is already kept in searchPath, so the path is released whether or not it was set.
  FDestroyPath(&topVI);
  return searchPath && WriteLibrary();
}

void BM_LoadCallerThroughTheLinker(benchmark::State &state) {
  uInt8 name[256];
  CToPStr(kTop, name);
  Path path = PathOf(gLibrary + "/" + kTop);
  for (auto _ : state) {
    VI *vi = nullptr;
    // The count catches a subVI that is missing although the call succeeded. It also relies on the
    // list being empty when an iteration starts, since leftovers would push it past 51.
    if (!LinkLoadVIByName(name, path, &vi, kLoadNoProgress, nullptr, nullptr) || ListedVIs() != kSubVIs + 1) {
      state.SkipWithError("the caller and its subVIs did not load");
      break;
    }
    // Disposal runs with the timer paused, so the reported time covers the load and the count but
    // not the clean-up.
    state.PauseTiming();
    CleanUpTestSet(0);
    state.ResumeTiming();
  }
  FDestroyPath(&path);
}
BENCHMARK(BM_LoadCallerThroughTheLinker)->Unit(benchmark::kMillisecond);

void BM_OpenEntriesWithTheResourceManager(benchmark::State &state) {
  // The paths are made before the loop, which keeps text conversion out of the measured time.
  std::vector<Path> paths;
  for (const std::string &entry : gEntries) paths.push_back(PathOf(gLibrary + "/" + entry));
  for (auto _ : state) {
    for (Path path : paths) {
      ResRefnum file = 0;
      uInt32 type = 0;
      Point where;
      if (ArchiveExtractFileForPath(path, nullptr, &file, &type, &where) != kErrNone) {
        state.SkipWithError("an entry did not open");
        break;
      }
      for (const uInt32 resType : kReadTypes) {
        UHandle h = nullptr;
        // A resource type that cannot be read from an entry is passed over and does not fail the
        // run.
        if (RGet(file, resType, 0, &h) == kErrNone) benchmark::DoNotOptimize(*h);
      }
      (void)RCloseFile(file);
    }
  }
  for (Path &path : paths) FDestroyPath(&path);
}
BENCHMARK(BM_OpenEntriesWithTheResourceManager)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("loading 51 VIs through the linker / opening them",
                                                    "BM_LoadCallerThroughTheLinker",
                                                    "BM_OpenEntriesWithTheResourceManager", 0);
                              },
                          .tearDown = [] {
                            // With an error code remove_all reports a failure there instead of
                            // throwing, so a folder that cannot be removed does not end the
                            // program abnormally.
                            std::error_code ignored;
                            std::filesystem::remove_all(gFolder, ignored);
                          }});
}
