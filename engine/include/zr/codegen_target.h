// The settings of the processor that compiled VI code is generated for.
// Typed-data layout reads the maximum alignment and the cluster mode.
#pragma once

#include "zr/objheap.h"
#include "zr/types.h"

struct CodeGenTarget {
  int16 maxAlign;          // largest alignment of a datum; 1 or less: none
  int32 clusterAlignMode;  // 1: clusters at maxAlign; 2: 8-byte rounding
                           // after a leading DBL, EXT, CDB or CXT; other:
                           // clusters at their most demanding element
  const char *processor;
  int32 cacheAlign;  // alignment of data spaces and code in aligned buffers; 0: none
  int32 targetFlags;
};

// The bit a reported compiler error sets in the compile state's error word.
constexpr int16 kCompilerErrorReported = 8;

// The current target: "i386", packed (alignment 1), cluster mode 0. The
// record may be changed (tests use other targets' settings).
CodeGenTarget *CurrentCodeGenTarget();

// At start-up (flag 1): the target record set to this engine's settings,
// the cache alignment read from "i386_CacheAlign" (default 64; 0 for
// none, or a power of two up to kMaxCacheAlign; any other value is
// reported and leaves 64). Flag 0 (shut-down) changes nothing.
constexpr int32 kDefaultCacheAlign = 64;
constexpr int32 kMaxCacheAlign = 4096;
void InitCodeGenSettings(int32 flag);

// 1 when the heap holds a sub-panel control, else 0 (also for a heap whose
// walk stops at a damaged block).
int32 HasSubPanels(ObjHeap heap);

// Reports a fault found in compiled code: the message (format with one
// value) shown in an alert as a compiler error unless error alerts are
// suppressed, and kCompilerErrorReported set in the global compile
// state's error word.
void CompilerErrorAlert(const char *format, long value);
