// Fuzzes the loading of a VI's panel heap: the input is a VI file (a
// resource file image) whose 'FPHP' heap, 'LIfp' link info, 'DTHP' types,
// the objects' sub-resources ('TRec', 'STRG', 'CPST', 'HOBJ', 'DATA' ...)
// and the panel's tags ('FPTS', in the oldest stored form: the VI records
// no version) are read by LoadVIHeap for a VI with a data space, as the
// loader reads them. Every input must load or be refused without a crash,
// a sanitizer report or a leak: a refused heap leaves the VI without one
// and a load error set; a loaded heap is the VI's, sound, and goes again
// with every object unloaded. Every heap that loads is drawn whole into a
// window port first: drawing follows only what is sound and reports the
// rest, so no input may make it crash.
//
// The seeds in corpus/panel_heap_fuzzer are VI files written by the
// fixture tool (fixtures/vi_builder): min-panel.vi and panels with
// labels, numerics and tables over the VI's data space.
#include <cstdint>
#include <cstring>
#include <string>

#include "data/type_heap/type_heap.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/resource_image_input.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/exec_abi.h"
#include "zr/font_map.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/pens.h"
#include "zr/obj_class.h"
#include "zr/panel_draw.h"
#include "zr/panel_load.h"
#include "zr/panel_windows.h"
#include "zr/vi.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {

// The VI's data-space type map: the 336-byte header, an I32, a cluster
// of two I16 and a measurement around a cluster of two I32 (352 bytes).
const uInt8 kTypeMap[] = {
    54, 0, 0x50, 0, 4, 0,  10, 0, 0x63, 0, 0x50, 0x01, 0, 0, 4, 0,  4, 0, 0x03, 0,  14, 0, 0x50, 0, 2, 0,
    4, 0, 0x02, 0,  4, 0, 0x02, 0,  20, 0, 0x54, 0, 0, 0,  14, 0, 0x50, 0, 2, 0,  4, 0, 0x03, 0,  4, 0, 0x03, 0,
};
constexpr int32 kDataSize = 352;

bool Started() {
  static const bool started = [] {
    ResRefnum none = 0;
    (void)OpenResourceImage(nullptr, 0, &none);  // starts the zones, threads and resource manager
    return IInitImages(64) == kErrNone && InitLinker() == kErrNone && InitTypeManager() == kErrNone &&
           WEventQueueInit(1) == kErrNone && OccurInit() == kErrNone && TXInitFonts() == kErrNone;
  }();
  return started;
}

// A visible window of 160 x 120 pixels made the drawing port (shown on no
// screen: the fuzzer opens no display); 0 when it cannot be made.
WindHandle DrawingPort() {
  static const WindHandle window = [] {
    if (WInitWindowSystem() != kErrNone || DInitDrawMgr() != kErrNone || WReserveWindowImage() != kErrNone)
      return WindHandle(0);
    const Rect place{0, 0, 120, 160};
    return WCreate(kWStyleDocument, nullptr, nullptr, &place, 0, 1, 0);
  }();
  return window;
}

// Draws the loaded panel whole into the port, its content the window's.
void DrawLoadedPanel(ObjHeap heap) {
  const WindHandle window = DrawingPort();
  if (!window) CheckFailed("no drawing port", "");
  WSetPort(window);
  Rect content;
  WGetRect(window, &content);
  const int32 root = (*heap)->root;
  if (PanelDrawHolds(heap, root, kHdrExtSize))
    std::memcpy(reinterpret_cast<uInt8 *>(*heap) + root + kHdrExtContentRect, &content, sizeof content);
  if (const int32 panel = PanelFrontPanelOf(heap)) (void)oDraw(heap, panel, 0, 0, kDrawNormal);
  WSetPort(0);
}

// A subVI of the fixture's name without a panel heap or types, with a
// data space of kDataSize bytes over the type map and an icon already (so
// that the engine's default icon is not needed); NULL when it cannot be
// made.
VI *NewLoadingVI() {
  VI *vi = NewVICore(kVIKindSubVI, reinterpret_cast<ConstPStr>("\x0c" "min-panel.vi"), -1, 0);
  if (!vi) return nullptr;
  if (vi->fpHeap) DisposePanelHeap(vi->fpHeap);
  if (HasInstrTypeRec(vi)) (void)DisposeInstrTypeRec(vi);
  vi->savedRegion = 0;
  if (vi->dataSpace || ICreateWindowImage(&vi->icon, 0) != kErrNone ||
      DSNewHandleFromPtr(kTypeMap, &vi->dsTypeDesc, int32(sizeof kTypeMap)) != kErrNone ||
      !(vi->dataSpace = DSNewHClr(size_t(kDataSize)))) {
    DisposeInstrument(vi, 1);
    return nullptr;
  }
  std::memcpy(*vi->dataSpace + ZR_DS_TYPE_MAP, &vi->dsTypeDesc, 4);
  return vi;
}

// The heap first (its panel lets go of the data space), then the data
// space made here, then the record.
void DisposeLoadingVI(VI *vi) {
  if (vi->fpHeap) DisposePanelHeap(vi->fpHeap);
  DSDisposeHandle(vi->dataSpace);
  DSDisposeHandle(vi->dsTypeDesc);
  vi->dataSpace = vi->dsTypeDesc = nullptr;
  DisposeInstrument(vi, 1);
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the engine did not start", "");
  ResRefnum file = 0;
  if (!OpenResourceImage(bytes, size, &file)) return;
  VI *vi = NewLoadingVI();
  if (!vi) CheckFailed("no VI record", "");
  vi->openResFile = file;
  gZRLoadErrorCode = 0;
  int32 status = 0;
  const MgErr err = LoadVIHeap(vi, kObjHeapFrontPanel, 0, file, 2, &status);
  if (err != kErrNone) {
    if (vi->fpHeap) CheckFailed("a refused heap stayed with its VI", std::to_string(err));
    if (gZRLoadErrorCode == 0) CheckFailed("a refused heap set no load error", std::to_string(err));
  } else {
    if (!vi->fpHeap || ObjHeapOwnerVI(vi->fpHeap) != vi) CheckFailed("a loaded heap is not its VI's", "");
    if (ObjHeapForEach(vi->fpHeap, [](ObjHeap, int32) { return int32(0); }) != kErrNone)
      CheckFailed("a loaded heap has a damaged block", "");
    DrawLoadedPanel(vi->fpHeap);
  }
  gZRLoadErrorCode = 0;
  DisposeLoadingVI(vi);  // closes the file it was given
  // The font map names its file by refnum, which the next input's file reuses.
  TReleaseFontMap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
