// Names of template instances. An instance of a template that has no file
// of its own gets the template's name without its extension, cut to 196
// characters, followed by the instance counter ("Report 3.vi"), and a
// further number when another listed VI already has that name ("Report
// 3-1.vi", "Report 3-2.vi", ...), compared without regard to case.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/files.h"
#include "zr/linker.h"
#include "zr/printf.h"
#include "zr/strings.h"
#include "zr/vi.h"

#define OH_SOURCE "instr"

namespace {
constexpr int32 kMaxBaseName = 196;

int32 gInstanceCounter;

bool NameTaken(ConstPStr name, const VI *except) {
  for (const VI *v = TestSetHead(); v; v = v->next)
    if (v != except && PStrCaseCmp(VIName(v), name) == 0) return true;
  return false;
}

// The instance name of vi for this round into out.
void MakeInstanceName(const VI *vi, PStr out) {
  uInt8 base[256];
  PStrCpy(base, VIName(vi));
  (void)PStrStripRezExt(base, 0);
  if (base[0] > kMaxBaseName) base[0] = kMaxBaseName;
  const uInt32 type = vi->kind == kVIKindControl ? kResTypeControl : kResTypeVI;
  PPrintf(out, "%p %d", base, int(gInstanceCounter));
  (void)PStrAppendRezExt(out, type);
  for (int32 n = 1; NameTaken(out, vi); ++n) {
    PPrintf(out, "%p %d-%d", base, int(gInstanceCounter), int(n));
    (void)PStrAppendRezExt(out, type);
  }
}

}  // namespace

void RenumberTemplateInstances(void) {
  ++gInstanceCounter;
  for (VI *vi = TestSetHead(); vi; vi = vi->next) {
    if (!(vi->viFlags2 & kVI2Template) || vi->path) continue;
    vi->viFlags2 &= ~kVI2Template;
    uInt8 name[256];
    MakeInstanceName(vi, name);
    // The VI keeps no path: its publics and their clients take the name.
    if (LinkRenameVI(vi, name, nullptr) != kErrNone) OH_INTERNAL("RenumberTemplateInstances: no memory for %p", name);
  }
}

int32 TemplateInstanceCounter(void) { return gInstanceCounter; }

#undef OH_SOURCE
