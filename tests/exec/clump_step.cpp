// The routines that stepping_clump and resume_clump call (cdecl, from
// assembler).
#include "tests/exec/exec_fixture.h"

extern "C" int32 ClumpStep(QE *element, ExecCtx *ctx) { return gClumpStep ? gClumpStep(element, ctx) : 0; }
extern "C" uintptr_t ClumpResume(QE *element, ExecCtx *ctx) { return gClumpResume ? gClumpResume(element, ctx) : 0; }
