// Fuzzes the loading of VI files: the input is a resource file image that
// LoadInstrument reads as a VI, with the code messages off so that no code
// from the input ever runs. Every input must load or fail without a crash,
// a sanitizer report or a leak; a VI that loads is disposed again, and a
// load must leave no VI listed, no linker name held (a public left behind
// would be bound by a later input) and the file closed by the loader.
//
// The seeds in corpus/vi_load_fuzzer are the VI fixtures written by
// zrvifix (fixtures/vi_builder_fixtures), and its print.vi, whose data
// space stores defaults of its own ('DFDS').
#include <cstdint>

#include "data/type_heap/type_heap.h"
#include "fuzz/check_failed.h"
#include "fuzz/leak_guard.h"
#include "fuzz/resource_image_input.h"
#include "zr/events.h"
#include "zr/linker.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"

namespace {

const uInt8 kName[] = "\x07" "fuzz.vi";

bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    if (RMgrInit() != 0 || InitLinker() != kErrNone || InitTypeManager() != kErrNone ||
        WEventQueueInit(1) != kErrNone || OccurInit() != kErrNone)
      return false;
    LoaderSetCodeMessages(false);
    return true;
  }();
  return started;
}

void DrainEvents() {
  WEventRec event;
  while (WGetNextEvent(&event)) {
  }
  SweepLinkerNames();
}

bool LinkerNamesHeld() {
  for (int32 chain = 0; chain < kLinkerNameChains; ++chain)
    if (LinkerNameChainHead(chain)) return true;
  return false;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the engine did not start", "");
  ResRefnum file = 0;
  if (!OpenResourceImage(bytes, size, &file)) return;
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>("/fuzz/fuzz.vi"), 13, &path) != kErrNone) {
    (void)RCloseFile(file);
    return;
  }
  VI *vi = nullptr;
  MgErr err = 0;
  const int32 status = LoadInstrument(path, kLoadNoAlert, kName, file, &vi, 0, &err);
  if (RCloseFile(file) == kErrNone) CheckFailed("the loader left its file open", "");
  const bool loaded = status == kLoadStatusLoaded || status == kLoadStatusGoOn;
  if (loaded != (vi != nullptr)) CheckFailed("a load status that does not match its VI", "");
  if (!loaded && err == kErrNone) CheckFailed("a failed load without an error", "");
  if (vi) DisposeInstrument(vi, 1);
  if (TestSetHead()) CheckFailed("a VI left listed", "");
  DrainEvents();
  if (LinkerNamesHeld()) CheckFailed("a linker name left held", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([&] { FuzzOne(bytes, size); });
  return 0;
}
