// The code-generation target of this engine: 32-bit x86, where compiled
// code packs typed values without padding and aligned buffers ('FAKE')
// start on the cache alignment, 64 bytes unless "i386_CacheAlign" says
// otherwise.
#include "zr/codegen_target.h"

#include "zr/config.h"
#include "zr/debug.h"

namespace {
constexpr CodeGenTarget kThisTarget = {1, 0, "i386", kDefaultCacheAlign, 0};

// 0 (no alignment) or a power of two the aligned buffers can use.
bool UsableCacheAlign(int32 value) {
  return value == 0 || (value > 0 && value <= kMaxCacheAlign && (value & (value - 1)) == 0);
}
}  // namespace

CodeGenTarget *CurrentCodeGenTarget() {
  static CodeGenTarget target = kThisTarget;
  return &target;
}

void InitCodeGenSettings(int32 flag) {
  if (flag != 1) return;
  CodeGenTarget *target = CurrentCodeGenTarget();
  *target = kThisTarget;
  int32 align = kDefaultCacheAlign;
  (void)CfgGetDefaultC(kCfgInt, "i386_CacheAlign", &align);
  if (UsableCacheAlign(align))
    target->cacheAlign = align;
  else
    DWarn("i386_CacheAlign %ld is not a usable alignment: %ld is used", long(align), long(kDefaultCacheAlign));
}
