// The two fast paths of a library client, each against its reference, in
// one run:
//
// Entry-point call: ReserveEPDS, CallVIFromDll and ReleaseEPDS of
// "Triple.vi" (one I32 in, one out) of a library client, against
// RunVISynchronously of one reserved instance's data space alone (the same
// run without the reservation). Goal: at most 1.3.
//
// Error text: GGetOneErrorCode of a loaded code into a long string,
// against a std::map look-up and copy of the same text. Goal: at most 2.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "bench/ratio_main.h"
#include "fixtures/entry_vis.h"
#include "zr/client.h"
#include "zr/error_text.h"
#include "zr/exec.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/strings.h"
#include "zr/vi_entry_points.h"
#include "zr/vi_ref_param_table.h"

namespace {

// Set-up writes a VI library and a set of error files into a temporary folder, starts a client on
// the library and looks up one error text so that the texts are loaded. The benchmarks then share
// that client and those texts through the globals here. The first pair runs the same VI with and
// without a reservation in each round; the second finds the same code in the engine and in a
// std::map. The folder is removed at the end.
std::string gFolder, gLibraryPath;
ZRClient *gClient = nullptr;
// Slot 0 gets the VI's name and slot 1 the library's path; slot 2 stays null. Slot 1 points into
// gLibraryPath, so that string must not change afterwards.
const char *gNames[3];
ZRVIList gList;
// 5003 leaves 11 when divided by 13, while the generated codes leave 0, 1 or 2, so none of them
// can clash with it.
constexpr int32 kCode = 5003;
const std::string kText = "The operation could not be completed: the device did not answer in time.\n";

// The reservation's parameters are read as an array of 32-bit addresses. The benchmarks use entry
// 0 for the input and entry 2 for the output.
uInt32 *Params(const EPDSReservation &r) { return reinterpret_cast<uInt32 *>(uintptr_t(r.params)); }

void EntryPointCall(benchmark::State &state) {
  int32 in = 0;
  for (auto _ : state) {
    EPDSReservation r;
    int32 slot = -1;
    // The slot filled in here has to be handed back to ReleaseEPDS with the reservation.
    if (ReserveEPDS(0, gClient, &r, &slot) != kErrNone) {
      state.SkipWithError("no reservation");
      return;
    }
    *reinterpret_cast<int32 *>(uintptr_t(Params(r)[0])) = ++in;
    (void)CallVIFromDll(0, gClient, &r);
    // The output is read before the release, while the reservation still holds the data space.
    benchmark::DoNotOptimize(*reinterpret_cast<int32 *>(uintptr_t(Params(r)[2])));
    (void)ReleaseEPDS(0, gClient, &r, slot);
  }
}

void RunOfTheSameDataSpace(benchmark::State &state) {
  EPDSReservation r;
  int32 slot = -1;
  // Reserved once, outside the loop, so that the timing covers only the run and its parameter
  // traffic.
  if (ReserveEPDS(0, gClient, &r, &slot) != kErrNone) {
    state.SkipWithError("no reservation");
    return;
  }
  // The data space is reached through a handle. The pointer is taken once and used for every run.
  const UPtr ds = *static_cast<ProxyCallerRec *>(r.instance)->dataSpace;
  ExecCtx *ctx = GetOrMakeECtx();
  int32 in = 0;
  for (auto _ : state) {
    *reinterpret_cast<int32 *>(uintptr_t(Params(r)[0])) = ++in;
    (void)RunVISynchronously(ds, ctx, 1);
    benchmark::DoNotOptimize(*reinterpret_cast<int32 *>(uintptr_t(Params(r)[2])));
  }
  // Checks the last run: an input of 5 must have given 15.
  if (*reinterpret_cast<int32 *>(uintptr_t(Params(r)[2])) != 3 * in) state.SkipWithError("a wrong result");
  (void)ReleaseEPDS(0, gClient, &r, slot);
}

void ErrorTextLookup(benchmark::State &state) {
  // Null for the first look-up; later rounds pass in whatever handle the one before left.
  LStrHandle h = nullptr;
  for (auto _ : state) {
    const uInt8 found = GGetOneErrorCode(kCode, &h);
    benchmark::DoNotOptimize(found);
  }
  // Compares lengths only, once, outside the timing.
  if (!h || size_t((*h)->cnt) != kText.size()) state.SkipWithError("the text was not found");
  if (h) DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

void StdMapLookupAndCopy(benchmark::State &state) {
  std::map<int32, std::string> map;
  // These are multiples of 13, so the measured code is added as a 401st entry instead of replacing
  // one.
  for (int32 code = 0; code < 400; ++code) map[code * 13] = "text " + std::to_string(code) + "\n";
  map[kCode] = kText;
  std::string out;
  for (auto _ : state) {
    const auto found = map.find(kCode);
    // After the first round the string already has the capacity, so the copy needs no new memory.
    if (found != map.end()) out.assign(found->second);
    benchmark::DoNotOptimize(out.data());
  }
}

BENCHMARK(EntryPointCall);
BENCHMARK(RunOfTheSameDataSpace);
BENCHMARK(ErrorTextLookup);
BENCHMARK(StdMapLookupAndCopy);

// Builds a temporary path and copies it into the caller's. If the text can't be converted, out is
// left untouched; otherwise the temporary is disposed of whether or not the copy worked.
MgErr FolderUnder(const char *name, Path out) {
  const std::string text = gFolder + "/" + name;
  Path p = nullptr;
  if (const MgErr err = FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &p)) return err;
  const MgErr err = FPathCpy(out, p);
  FDisposePath(p);
  return err;
}
// The engine's folder holds the error files; the other three folders are
// empty.
MgErr EngineErrors(Path out) { return FolderUnder("engine", out); }
MgErr ErrorFiles(Path out) { return FolderUnder("errfiles", out); }
MgErr ProjectFolder(Path out) { return FolderUnder("project", out); }
MgErr UserLibrary(Path out) { return FolderUnder("userlib", out); }
const ErrorFolderSource kBenchFolders = {EngineErrors, ErrorFiles, ProjectFolder, UserLibrary};

bool SetUp() {
  char pattern[] = "/tmp/zr-library-bench-XXXXXX";
  // mkdtemp fills in the Xs in place, which is why the pattern is a writable array.
  if (!mkdtemp(pattern)) return false;
  gFolder = pattern;
  const Bytes library = vifix::EntryLibrary();
  // The stream is a temporary, so the file is closed by the end of this statement, before the
  // client opens it.
  std::ofstream(gFolder + "/entry.qrb", std::ios::binary)
      .write(reinterpret_cast<const char *>(library.data()), std::streamsize(library.size()));
  // The error files: 400 codes a file, the measured one among them.
  std::filesystem::create_directories(gFolder + "/engine/errors/English");
  for (const char *empty : {"/errfiles", "/project", "/userlib"}) std::filesystem::create_directories(gFolder + empty);
  // File f holds the codes 13 x code + f, so no code is in two files: code 2 becomes 26, 27 and
  // 28.
  for (int32 f = 0; f < 3; ++f) {
    std::ofstream file(gFolder + "/engine/errors/English/f" + std::to_string(f) + "-errors.txt");
    file << "<?XML Version=\"1.0\">\n<qjdocument>\n";
    for (int32 code = 0; code < 400; ++code)
      file << "<qjerror code=\"" << code * 13 + f << "\">\ntext " << code << "\n</qjerror>\n";
    // The measured text goes into the middle file alone, after its 400 others.
    if (f == 1) file << "<qjerror code=\"" << kCode << "\">\n" << kText << "</qjerror>\n";
    file << "</qjdocument>\n";
  }
  if (!MgAttach(nullptr)) return false;
  gNames[0] = vifix::kTripleVIName;
  gLibraryPath = gFolder + "/entry.qrb";
  gNames[1] = gLibraryPath.c_str();
  gList = {2, gNames};
  // The list's address travels as a 32-bit integer, so the list has to lie where 32 bits can reach
  // it.
  if (InitZRClient(&gClient, 1, int32(intptr_t(&gList))) != kErrNone) return false;
  if (WaitZRDLLReady(gClient, nullptr, 0) != kErrNone) return false;
  // The folders must be known before the first look-up below.
  SetErrorFolderSource(&kBenchFolders);
  if (CreateErrorTextMutex() != kErrNone) return false;
  LStrHandle h = nullptr;
  // This untimed look-up proves that the code can be found, and keeps first-use work out of
  // ErrorTextLookup.
  if (!GGetOneErrorCode(kCode, &h)) return false;
  DSDisposeHandle(reinterpret_cast<UHandle>(h));
  return true;
}

}  // namespace

int main(int argc, char **argv) {
  RatioProgram program;
  program.setUp = SetUp;
  program.printRatios = [](const RatioReporter &reporter) {
    reporter.PrintRatio("entry-point call / run of the same data space ratio", "EntryPointCall",
                        "RunOfTheSameDataSpace", 1.3);
    reporter.PrintRatio("GGetOneErrorCode / std::map look-up and copy ratio", "ErrorTextLookup", "StdMapLookupAndCopy",
                        2.0);
  };
  program.tearDown = [] { std::filesystem::remove_all(gFolder); };
  return RunRatioProgram(argc, argv, program);
}
