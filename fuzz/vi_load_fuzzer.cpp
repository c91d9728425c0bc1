// Fuzzes the loading of VI files: the input is a resource file image that
// LoadInstrument reads as a VI, with the code messages off so that no code
// from the input ever runs. Every input must load or fail without a crash,
// a sanitizer report or a leak; a VI that loads is disposed again, and a
// load must leave no VI listed, no linker name held (a public left behind
// would be bound by a later input) and the file closed by the loader.
//
// A VI that loads has its data space set up as a run sets it up (the
// data-controller table and the chart-history table checked against the
// data space), then every data-controller entry is written from its
// default value, drained as the main thread drains, and read back: only
// tables the set-up accepted reach the routines. Most fixtures' layout
// records are completed by their code's data-space initialiser, which
// never runs here: only inputs whose stored data space carries the
// controller count reach the writes, as transfer-values.vi's does.
//
// The seeds in corpus/vi_load_fuzzer are the VI fixtures written by
// zrvifix (fixtures/vi_builder_fixtures), its print.vi, whose data space
// stores defaults of its own ('DFDS'), and its transfer-values.vi, whose
// stored data space holds a data-controller table of a numeric, a string,
// a Boolean, a cluster, an array, a path and a chart, and the chart's
// history table and record.
// A seed named regress-* is an input that once failed.
#include <cstdint>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/descriptor_bounds.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/resource_image_input.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/font_map.h"
#include "zr/fpdco.h"
#include "zr/linker.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/resources.h"
#include "zr/update_queue.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"
#include "zr/vi_run_procs.h"

namespace {

const uInt8 kName[] = "\x07" "fuzz.vi";

bool Started() {
  static const bool started = [] {
    if (MemInit() != kErrNone) return false;
    ThInit();
    if (RMgrInit() != 0 || InitLinker() != kErrNone || InitTypeManager() != kErrNone ||
        WEventQueueInit(1) != kErrNone || OccurInit() != kErrNone || TXInitFonts() != kErrNone)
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

// Whether every data-space map of the file asks for a data space of a
// size worth loading. A map's fixed blocks and bounded strings and arrays
// are made at their full size when the default data space is built; maps
// that ask for large ones only measure the allocator, so they are left
// out, as the value fuzzers leave out such descriptors.
bool SmallDataSpaces(ResRefnum file) {
  constexpr int32 kLargestDataSpace = 16 << 20;
  int32 count = 0;
  if (RCount(file, FourCharTag("DSTM"), &count) != kErrNone) return true;
  bool small = true;
  for (int32 index = 1; index <= count && small; ++index) {
    UHandle map = nullptr;
    if (RGetInd(file, FourCharTag("DSTM"), index, &map) != kErrNone || !map) continue;
    int32 used = 0;
    if (TDValidate(*map, AZGetHandleSize(map), true, &used) == kErrNone) {
      // In machine order as the loader reads it, by the rules of old and of
      // current files alike.
      for (const bool old : {false, true}) {
        std::vector<uInt8> td(*map, *map + used);
        if (TDStandardizeMutate(td.data(), 0, old, old) != kErrNone) continue;
        const int32 bytes = DataSize(td.data());
        small = small && bytes >= 0 && bytes <= kLargestDataSpace && SmallBounds(td.data());
      }
    }
    (void)RRelease(map);
  }
  return small;
}

// Sets up the loaded VI's data space with the execution threads' transfer
// copies and an update queue, then moves each entry's default value
// through its transfer record: written by the diagram (forced), queued,
// drained into the operate data, read back into the diagram copy. Nothing
// is moved when the set-up refused a table.
void MoveEveryValue(VI *vi) {
  const UHandle dsHandle = vi->dataSpace;
  if (!dsHandle || !*dsHandle) return;
  UPtr ds = *dsHandle;
  DSByte(ds, ZR_DS_THREADED) = 1;
  HeapUpdateQueue *&queue = DSField<HeapUpdateQueue *>(ds, ZR_DS_UPDATE_QUEUE);
  if (!queue) queue = NewUpdateQueue(16);
  if (!queue) return;
  if (InitDSLayout(ds) != kErrNone) return;
  DSByte(ds, kDSPanelTransfer) = 1;
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const FPDCO *c = DSController(ds, i);
    (void)FPDCOWrite(ds, i, FPDCOData(ds, c, kCopyDefault), kFPDCOWriteForced);
    // Queued whether or not the write found somebody looking, so that the
    // drain moves every entry.
    (void)UpdateQueueAdd(ds, i, 0, kUQUpdateControl);
  }
  ProcessUpdateQueue(dsHandle, vi, true);
  for (int32 i = 0; i < DSControllerCount(ds); ++i) {
    const FPDCO *c = DSController(ds, i);
    (void)FPDCORead(ds, i, FPDCOData(ds, c, kCopyExt), kFPDCOReadAlways);
  }
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the engine did not start", "");
  ResRefnum file = 0;
  if (!OpenResourceImage(bytes, size, &file)) return;
  if (!SmallDataSpaces(file)) {
    (void)RCloseFile(file);
    return;
  }
  Path path = nullptr;
  if (FTextToPath(reinterpret_cast<const uInt8 *>("/fuzz/fuzz.vi"), 13, &path) != kErrNone) {
    (void)RCloseFile(file);
    return;
  }
  VI *vi = nullptr;
  MgErr err = 0;
  const int32 status = LoadInstrument(path, kLoadNoAlert, kName, file, &vi, 0, &err);
  if (RCloseFile(file) == kErrNone) CheckFailed("the loader left its file open", "");
  // The font map names its file by refnum, which the next input's file reuses.
  TReleaseFontMap();
  const bool loaded = status == kLoadStatusLoaded || status == kLoadStatusGoOn;
  if (loaded != (vi != nullptr)) CheckFailed("a load status that does not match its VI", "");
  if (!loaded && err == kErrNone) CheckFailed("a failed load without an error", "");
  if (vi) MoveEveryValue(vi);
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
