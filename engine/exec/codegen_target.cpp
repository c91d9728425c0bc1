// The code-generation target of this engine: 32-bit x86, where compiled
// code packs typed values without padding
// and aligned buffers start on a 64-byte cache line.
#include "zr/codegen_target.h"

CodeGenTarget *CurrentCodeGenTarget() {
  static CodeGenTarget target = {1, 0, "i386", 64};
  return &target;
}
