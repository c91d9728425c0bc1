// The application's quit sequence continued after the Application Exit
// handlers are done: (0, 1) after Application Exit, (1, 0) after
// Application Exit? with the shell flag byte the handlers left.
#pragma once

#include "zr/types.h"

struct QuitContinuation {
  int32 calls;
  int32 afterFilter;
  int32 afterNotify;
  uInt8 shellFlag;
};

// Records the arguments for the shell and hands them to the shell's quit
// sequence when one is installed (as ask and force); without one it posts
// the quit request.
void ContinueQuit(int32 afterFilter, int32 afterNotify, uInt8 shellFlag = 0);
// The shell's quit sequence, installed by the application (null: none);
// the previous one is returned.
typedef int32 (*QuitSequenceHook)(int32 ask, int32 force);
QuitSequenceHook SetQuitSequenceHook(QuitSequenceHook hook);
// The procedure the shell posts to the user-interface thread: (0, 0).
void ContinueQuitProc(intptr_t, intptr_t, intptr_t, intptr_t);
// What the shell was last handed, and how often.
QuitContinuation QuitContinuationState(void);
void QuitContinuationReset(void);
