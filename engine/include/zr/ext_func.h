// Calls into the functions of outside libraries that call-library nodes
// bind, and the linker names those functions are bound from.
#pragma once

#include "zr/types.h"

// The compiled wrapper of a call-library node: it takes the node's inputs
// from the data space, calls the outside function (cdecl) and stores its
// outputs.
typedef void (*ExtFuncWrapper)(UPtr ds);

// Results of ExtFuncGuardedCall besides 0.
constexpr MgErr kErrElementRequeued = 1;
constexpr MgErr kErrExternalException = 1097;

// Runs the wrapper for the element at elementOffset in the data space,
// on the element's execution thread (routine slot 703): with the outside
// code's floating-point state, its faults caught as the setting
// "extFuncCatching" says (0 never, 1 unless a debugger is attached, other
// values always, read at start-up by ReadExtFuncSettings), and the
// element's stage byte and the context's
// outside-code word set for the call and restored after it. Answers 0,
// 1097 when the outside code faulted, or 1 when another element became
// the thread's current one during the call: the calling element has then
// been put back on the run queue.
extern "C" MgErr ExtFuncGuardedCall(ExtFuncWrapper wrapper, UPtr ds, int32 elementOffset);
// Reads "extFuncCatching" (default 1) once, with the other execution
// settings at start-up: the guarded call reads no configuration.
void ReadExtFuncSettings(void);

// Room for each name ParseLinkerName writes: a Pascal string of up to 255
// characters and its NUL.
constexpr int32 kLinkerNamePartBytes = 257;
// Splits a linker name "library:function" + two characters, the last a
// flag letter ('D' late binding, 'E' default library extension, 'F' both),
// into its library and function names (Pascal strings also ending in a
// NUL, kLinkerNamePartBytes each; either output may be null) and the late-binding flag (may be null).
// A name without room for ':' and the two characters is reported and
// split as far as it goes. Answers 1 when the default extension was
// applied to the library name, else 0.
int32 ParseLinkerName(ConstPStr linkerName, PStr library, PStr function, int32 *lateBinding);
// This platform's library extension for a library name, in place: a name
// without '.' gets ".so"; one whose extension is a known library
// extension (".dll", ".so", ".sl", ".shlb", ".framework", ".*", compared
// without regard to case over the known one's length) has it replaced by
// ".so"; others stay, as does a name the extension would make longer
// than 255 characters.
void ApplyDefaultLibExt(PStr library);

// Puts the routines of calls into outside code and of timed loops into
// their slots of the routine table.
void FillExtCallRoutineSlots(void **table);
