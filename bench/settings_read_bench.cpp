// Reading the key store and the configuration file, in one run:
// - the first read of a file of 100 000 keys listed in reverse order of
//   their names against one of 10 000, per key: reading is linear in the
//   file, so the goal is at most 1.5;
// - one key read after the first from a file of 100 000 keys against one
//   from a file of 10: the file is not read again, so the goal is at most
//   1.5; and the first read of that file against that read.
// The first read of a file is its parse, measured on the file's text; what
// was read is dropped outside the timing, as a kept file's content is
// dropped only once the file changes. The files of the key reads lie in a
// temporary folder, their modification time an hour back, as of files
// written long before they are read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "bench/ratio_main.h"
#include "platform/settings/profile.h"
#include "platform/settings/profile_index.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_format.h"

namespace {
constexpr int kFewKeys = 10;
constexpr int kSomeKeys = 10000;
constexpr int kManyKeys = 100000;

std::string gFolder;  // the temporary folder

std::string Numbered(const char *format, int number) {
  char text[64];
  snprintf(text, sizeof text, format, number);
  return text;
}

std::string KeyPath(int number) { return Numbered("Software\\Bench\\Key%06d", number); }
std::string SectionName(int number) { return Numbered("Section%06d", number); }

// A store of that many keys under one parent, each with a value, listed in
// reverse order of their names.
std::string StoreText(int keys) {
  std::string text = "ZR registry 1\n";
  for (int i = keys - 1; i >= 0; --i) text += "[" + KeyPath(i) + "]\n" + Numbered("\"Value\"=dword:%08x\n", i);
  return text;
}

// A configuration file of that many sections, each with a key, listed in
// reverse order of their names.
std::string ProfileText(int sections) {
  std::string text;
  for (int i = sections - 1; i >= 0; --i) text += "[" + SectionName(i) + "]\n" + Numbered("key=%d\n", i);
  return text;
}

std::string StoreFolder(int keys) { return gFolder + Numbered("/store-%d", keys); }
std::string ProfileFile(int sections) { return gFolder + Numbered("/settings-%d.ini", sections); }

// Writes the file, its modification time an hour back.
bool WriteOldFile(const std::string &path, const std::string &text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
  struct timespec times[2];
  clock_gettime(CLOCK_REALTIME, &times[0]);
  times[0].tv_sec -= 3600;
  times[1] = times[0];
  return utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool MakeFiles() {
  char folder[] = "/tmp/settings_read_bench-XXXXXX";
  if (!mkdtemp(folder)) return false;
  gFolder = folder;
  for (const int keys : {kFewKeys, kManyKeys}) {
    if (!WriteOldFile(StoreFolder(keys) + "/zr/registry", StoreText(keys)) ||
        !WriteOldFile(ProfileFile(keys), ProfileText(keys)))
      return false;
  }
  return true;
}

void RegistryFirstRead(benchmark::State &state) {
  const std::string text = StoreText(int(state.range(0)));
  for (auto _ : state) {
    auto root = std::make_unique<platform::RegNode>();
    if (!platform::RegParseStore(text, root.get())) state.SkipWithError("the store does not parse");
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
}

void ConfigFirstRead(benchmark::State &state) {
  const std::string text = ProfileText(int(state.range(0)));
  for (auto _ : state) {
    // The index takes over the text, as the reader hands it the text it read.
    state.PauseTiming();
    std::string read = text;
    state.ResumeTiming();
    auto index = std::make_unique<platform::ProfileIndex>(std::move(read));
    benchmark::DoNotOptimize(index.get());
    state.PauseTiming();
    index.reset();
    state.ResumeTiming();
  }
}

// One value of the key in the middle of the user's store of that many keys.
bool ReadStoreValue(const std::string &path) {
  platform::RegKey key = 0;
  if (platform::RegOpenKey(platform::kRegCurrentUser, path.c_str(), platform::kKeyRead, &key) != platform::kRegOk)
    return false;
  uint32_t word = 0, size = sizeof word;
  const int32_t result = platform::RegQueryValue(key, "Value", nullptr, &word, &size);
  platform::RegCloseKey(key);
  return result == platform::kRegOk;
}

void RegistryKeyRead(benchmark::State &state) {
  const int keys = int(state.range(0));
  setenv("XDG_CONFIG_HOME", StoreFolder(keys).c_str(), 1);
  const std::string path = KeyPath(keys / 2);
  if (!ReadStoreValue(path)) state.SkipWithError("the value is not read");  // the first read
  for (auto _ : state) benchmark::DoNotOptimize(ReadStoreValue(path));
}

void ConfigKeyRead(benchmark::State &state) {
  const int sections = int(state.range(0));
  const std::string file = ProfileFile(sections), section = SectionName(sections / 2);
  if (!platform::ProfileGetString(file, section, "key")) state.SkipWithError("the key is not read");
  for (auto _ : state) benchmark::DoNotOptimize(platform::ProfileGetString(file, section, "key"));
}

BENCHMARK(RegistryFirstRead)->Arg(kSomeKeys)->Arg(kManyKeys);
BENCHMARK(ConfigFirstRead)->Arg(kSomeKeys)->Arg(kManyKeys);
BENCHMARK(RegistryKeyRead)->Arg(kFewKeys)->Arg(kManyKeys);
BENCHMARK(ConfigKeyRead)->Arg(kFewKeys)->Arg(kManyKeys);

}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp = MakeFiles,
       .printRatios =
           [](const RatioReporter &reporter) {
             const std::string many = std::to_string(kManyKeys), some = std::to_string(kSomeKeys),
                               few = std::to_string(kFewKeys);
             reporter.PrintPerItemRatio("registry first read per key, 100 000 / 10 000 keys in reverse order",
                                        "RegistryFirstRead/" + many, kManyKeys, "RegistryFirstRead/" + some,
                                        kSomeKeys, 1.5);
             reporter.PrintPerItemRatio("configuration first read per key, 100 000 / 10 000 sections in reverse order",
                                        "ConfigFirstRead/" + many, kManyKeys, "ConfigFirstRead/" + some, kSomeKeys,
                                        1.5);
             reporter.PrintRatio("registry key read after the first, 100 000 / 10 keys", "RegistryKeyRead/" + many,
                                 "RegistryKeyRead/" + few, 1.5);
             reporter.PrintRatio("configuration key read after the first, 100 000 / 10 sections",
                                 "ConfigKeyRead/" + many, "ConfigKeyRead/" + few, 1.5);
             reporter.PrintRatio("registry first read / key read after the first, 100 000 keys",
                                 "RegistryFirstRead/" + many, "RegistryKeyRead/" + many, 0);
             reporter.PrintRatio("configuration first read / key read after the first, 100 000 sections",
                                 "ConfigFirstRead/" + many, "ConfigKeyRead/" + many, 0);
           },
       .tearDown = [] { std::filesystem::remove_all(gFolder); }});
}
