// The byte-stream file primitives against the system's read and write on
// the same file, in one run: 1 MiB written from the start of the file
// through slot 410 and read back through slot 416, against lseek and
// write, and lseek and read, on a descriptor of that file. Goal: at most
// 1.3 for each. The file holds its megabyte before any row runs, and every
// write row writes the same bytes, so each row runs alone, in any order
// and any number of times.
//
// Without a goal: the same read from a position 16 bytes before the
// string's bytes within a page, against lseek and read from there. The
// system's copy into memory that far past the source's place in a page is
// about ten times slower on some processors, which no place of the
// string's bytes can avoid for every position.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ratio_main.h"
#include "zr/file_prims.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
constexpr int32 kBytes = 1 << 20;
// The file holds a page more than the rows read, so that a read from a
// position within the first page finds its megabyte.
constexpr int32 kPage = 4096;
constexpr uInt8 kStringType[] = {8, 0, 0x30, 0, 0xFF, 0xFF, 0xFF, 0xFF};  // size 8, string, variable

std::string gFolder, gFile;
FileRefNum gRefnum = 0;
int gDescriptor = -1;
LStrHandle gData = nullptr;
std::vector<char> gBuffer(kBytes);

void PrimsWrite(benchmark::State &state) {
  int32 position = 0;
  for (auto _ : state) {
    if (RTFileWrite(gRefnum, nullptr, 0, 0, 0, kStringType, &gData, &position, 0) != kErrNone)
      state.SkipWithError("write failed");
    benchmark::DoNotOptimize(position);
  }
}

void SystemWrite(benchmark::State &state) {
  for (auto _ : state) {
    if (lseek(gDescriptor, 0, SEEK_SET) != 0 || write(gDescriptor, gBuffer.data(), kBytes) != kBytes)
      state.SkipWithError("write failed");
  }
}

// Reads the megabyte at the position into the string; false when that fails.
bool ReadText(int32 from, LStrHandle *text) {
  FileReadParams params{};
  params.refnum = gRefnum;
  params.offset = from;
  int32 count = kBytes, position = 0;
  return RTFileRead(&params, &count, 0, &position, text, nullptr, 0, 0) == kErrNone && (**text)->cnt == kBytes;
}

void PrimsRead(benchmark::State &state) {
  LStrHandle text = nullptr;
  for (auto _ : state) {
    if (!ReadText(0, &text)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(**text);
  }
  if (text) DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

void SystemReadFrom(benchmark::State &state, int32 from) {
  for (auto _ : state) {
    if (lseek(gDescriptor, from, SEEK_SET) != from || read(gDescriptor, gBuffer.data(), kBytes) != kBytes)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(gBuffer.data());
  }
}

void SystemRead(benchmark::State &state) { SystemReadFrom(state, 0); }

// A string read once at set-up, and the position 16 bytes before its
// bytes' place in a page, from which the system copies into them slowly.
LStrHandle gSlowText = nullptr;
int32 gSlowFrom = 0;

void PrimsReadSlowPlace(benchmark::State &state) {
  for (auto _ : state) {
    if (!ReadText(gSlowFrom, &gSlowText)) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(**gSlowText);
  }
}

void SystemReadSlowPlace(benchmark::State &state) { SystemReadFrom(state, gSlowFrom); }

BENCHMARK(PrimsWrite);
BENCHMARK(SystemWrite);
BENCHMARK(PrimsRead);
BENCHMARK(SystemRead);
BENCHMARK(PrimsReadSlowPlace);
BENCHMARK(SystemReadSlowPlace);

bool SetUp() {
  if (MemInit() != kErrNone) return false;
  ThInit();
  const char *base = getenv("TMPDIR");
  gFolder = std::string(base && base[0] == '/' ? base : "/tmp") + "/zrfileprims-XXXXXX";
  if (!mkdtemp(gFolder.data())) return false;
  gFile = gFolder + "/data";
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>(gFile.data()), int32(gFile.size()), &path) != kErrNone) return false;
  const MgErr opened = RTFileOpenCreateReplace(path, 4, kAccessReadWrite, &gRefnum);
  FDestroyPath(&path);
  if (opened != kErrNone) return false;
  gData = reinterpret_cast<LStrHandle>(DSNewHandle(kBytes + 4));
  if (!gData) return false;
  (*gData)->cnt = kBytes;
  for (int32 i = 0; i < kBytes; ++i) LStrBuf(*gData)[i] = uInt8(i * 7);
  std::memcpy(gBuffer.data(), LStrBuf(*gData), kBytes);
  gDescriptor = open(gFile.c_str(), O_RDWR);
  if (gDescriptor < 0 || pwrite(gDescriptor, gBuffer.data(), kBytes, 0) != kBytes ||
      pwrite(gDescriptor, gBuffer.data(), kPage, kBytes) != kPage || !ReadText(0, &gSlowText))
    return false;
  gSlowFrom = int32((reinterpret_cast<uintptr_t>(LStrBuf(*gSlowText)) - 16) % kPage);
  return true;
}

void TearDown() {
  if (gDescriptor >= 0) close(gDescriptor);
  if (gRefnum) (void)RTFileClose(gRefnum);
  if (gData) DSDisposeHandle(reinterpret_cast<UHandle>(gData));
  if (gSlowText) DSDisposeHandle(reinterpret_cast<UHandle>(gSlowText));
  std::error_code ignored;
  std::filesystem::remove_all(gFolder, ignored);
}
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp = SetUp,
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio("write 1 MiB, primitive / write", "PrimsWrite", "SystemWrite", 1.3);
                                reporter.PrintRatio("read 1 MiB, primitive / read", "PrimsRead", "SystemRead", 1.3);
                                reporter.PrintRatio("read 1 MiB from a slow place, primitive / read",
                                                    "PrimsReadSlowPlace", "SystemReadSlowPlace", 0);
                              },
                          .tearDown = TearDown});
}
