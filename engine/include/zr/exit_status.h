// The exit status of a run of the application: 0 after a quit, 1 once a
// failure was noted: a document or top-level VI that could not be opened,
// a built application that opened none of its VIs, or a top-level run
// that ended with a reported error; 128 + n when signal n ended the run. The first failure noted is kept (its
// kind and error); later ones change nothing. The launcher's exit reads
// the status when the main loop has ended; a start that failed ends with
// its own error instead.
#pragma once

#include "zr/types.h"

enum ExitFailure : int32 {
  kExitNoFailure = 0,
  kExitOpenFailed = 1,   // a document or top-level VI could not be opened
  kExitNoneOpened = 2,   // a built application opened none of its VIs
  kExitRunError = 3,     // a top-level run ended with a reported error
  kExitInterrupted = 4,  // a signal asked the application to end (the error is its number)
};

// Notes a failure of that kind with its error (any thread).
void NoteExitFailure(ExitFailure kind, MgErr err);
// The first failure noted since the last reset, and its error.
ExitFailure FirstExitFailure(MgErr *err = nullptr);
// 0 when no failure was noted, 128 + the signal's number when a signal
// ended the run, else 1.
int32 RunExitStatus(void);
// Forgets the failures (a new run).
void ResetExitStatus(void);
