// Find-or-create of 10 000 linker names, written in mixed letter case and
// released and swept again each round, against the same work on a
// std::unordered_map whose keys are the names upper-cased with the
// engine's code page, in one run, with the ratio of their times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/ratio_main.h"
#include "zr/events.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/thread.h"

namespace {

constexpr int kNames = 10000;

// Pascal strings "Sub VI 0.vi" to "Sub VI 9999.vi", every other one in
// upper case, so that both sides fold case.
std::vector<std::vector<uInt8>> MakeNames() {
  std::vector<std::vector<uInt8>> names;
  for (int i = 0; i < kNames; ++i) {
    std::string text = (i % 2 ? "SUB VI " : "Sub VI ") + std::to_string(i) + ".vi";
    std::vector<uInt8> p(1, uInt8(text.size()));
    p.insert(p.end(), text.begin(), text.end());
    names.push_back(std::move(p));
  }
  return names;
}

const std::vector<std::vector<uInt8>> &Names() {
  static const std::vector<std::vector<uInt8>> names = MakeNames();
  return names;
}

void LinkerNames(benchmark::State &state) {
  std::vector<LinkerName *> held(kNames);
  for (auto _ : state) {
    for (int i = 0; i < kNames; ++i) {
      LinkerName *record = FindOrCreateLinkerName(Names()[i].data(), nullptr);
      ++record->count;
      held[i] = record;
    }
    for (int i = 0; i < kNames; ++i) ReleaseLinkerName(held[i]);
    SweepLinkerNames();
  }
}

void UpperCaseMap(benchmark::State &state) {
  std::unordered_map<std::string, int> map;
  std::vector<int *> held(kNames);
  for (auto _ : state) {
    for (int i = 0; i < kNames; ++i) {
      const std::vector<uInt8> &p = Names()[i];
      std::string key(reinterpret_cast<const char *>(p.data() + 1), p[0]);
      UpperCaseBuf(reinterpret_cast<UPtr>(key.data()), int32(key.size()));
      int &count = map[key];
      ++count;
      held[i] = &count;
    }
    for (int i = 0; i < kNames; ++i) --*held[i];
    std::erase_if(map, [](const auto &entry) { return entry.second == 0; });
  }
}

BENCHMARK(LinkerNames);
BENCHMARK(UpperCaseMap);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                if (MemInit() != kErrNone) return false;
                                ThInit();
                                return WEventQueueInit(1) == kErrNone;  // the sweep is posted
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("linker names / unordered_map of upper-cased keys",
                                                    "LinkerNames", "UpperCaseMap", 0);
                              },
                          .tearDown = [] { (void)WEventQueueInit(0); }});
}
