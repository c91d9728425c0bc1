// The byte-stream file primitives against the system's read and write on
// the same file, in one run: 1 MiB written from the start of the file
// through slot 410 and read back through slot 416, against lseek and
// write, and lseek and read, on a descriptor of that file. Goal: at most
// 1.3 for each. The file holds its megabyte before any row runs, and every
// write row writes the same bytes, so each row runs alone, in any order
// and any number of times.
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

void PrimsRead(benchmark::State &state) {
  LStrHandle text = nullptr;
  FileReadParams params{};
  params.refnum = gRefnum;
  for (auto _ : state) {
    int32 count = kBytes, position = 0;
    if (RTFileRead(&params, &count, 0, &position, &text, nullptr, 0, 0) != kErrNone || (*text)->cnt != kBytes)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(**text);
  }
  if (text) DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

void SystemRead(benchmark::State &state) {
  for (auto _ : state) {
    if (lseek(gDescriptor, 0, SEEK_SET) != 0 || read(gDescriptor, gBuffer.data(), kBytes) != kBytes)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(gBuffer.data());
  }
}

BENCHMARK(PrimsWrite);
BENCHMARK(SystemWrite);
BENCHMARK(PrimsRead);
BENCHMARK(SystemRead);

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
  return gDescriptor >= 0 && pwrite(gDescriptor, gBuffer.data(), kBytes, 0) == kBytes;
}

void TearDown() {
  if (gDescriptor >= 0) close(gDescriptor);
  if (gRefnum) (void)RTFileClose(gRefnum);
  if (gData) DSDisposeHandle(reinterpret_cast<UHandle>(gData));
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
                              },
                          .tearDown = TearDown});
}
