// The VI record itself and the questions asked of it.
#include "objheap/heap/objheap_internal.h"
#include "zr/linker.h"
#include "zr/panel_load.h"
#include "zr/vi.h"

#define OH_SOURCE "instr"

namespace {
const uInt8 kNoName[1] = {0};
}  // namespace

VI::VI() = default;
VI::~VI() = default;

bool ExecStateIsRunning(int32 execState) {
  const int32 state = execState & 0xF;
  return state == kExecStateRunTopLevel || state == kExecStateRunning || state == 14;
}

ConstPStr VIName(const VI *vi) { return vi && vi->name ? vi->name->name : kNoName; }

Bool32 VIIsTemplate(const VI *vi) { return vi && (vi->viFlags2 & kVI2Template) != 0; }

Bool32 VIIsMemoryOnly(const VI *vi) { return vi && (vi->viFlags2 & kVI2MemoryOnly) != 0; }

Bool32 VIIsMemoryOnlySubVI(const VI *vi) { return VIIsMemoryOnly(vi) && vi->callers.Count() > 0; }

Bool32 VIOwnsDataSpace(const VI *vi, UHandle ds) {
  // Clones of a reentrant VI's data space arrive with the data spaces;
  // until then a VI owns only its main one.
  return vi && ds && vi->dataSpace == ds;
}

ObjHeap GetVIFPHeap(VI *vi) {
  if (!vi) return nullptr;
  // Proxies have no panel. For other VIs a heap that cannot be read
  // leaves none: the caller sees null.
  if (!vi->fpHeap && vi->kind != kVIKindProxyCaller && vi->kind != kVIKindProxy) (void)LoadFPHeapIfNeeded(vi);
  return vi->fpHeap;
}

int32 MarkTreeMembers(VI *vi, int32 arg, Bool32 skipPoly) {
  if (!vi) {
    OH_INTERNAL("MarkTreeMembers: NULL VI");
    return 0;
  }
  if ((vi->instrState & kInstrVisited) || (skipPoly && (vi->viFlags2 & kVI2Polymorphic))) return 0;
  vi->instrState |= kInstrVisited;
  int32 count = 0;
  if (!VIIsMemoryOnlySubVI(vi)) {
    vi->instrState |= kInstrMarked;
    count = 1;
  }
  for (int32 i = 0; i < vi->subVIs.Count(); ++i) count += MarkTreeMembers(*vi->subVIs.At(i), arg, skipPoly);
  return count;
}

#undef OH_SOURCE
