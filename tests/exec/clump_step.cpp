// The step routine that stepping_clump calls (cdecl, from assembler).
#include "tests/exec/exec_fixture.h"

extern "C" int32 ClumpStep(QE *element, ExecCtx *ctx) { return gClumpStep ? gClumpStep(element, ctx) : 0; }
