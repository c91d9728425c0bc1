// The least form of the file-I/O procedures posted to the main thread: the
// file primitives run on their callers' threads and post none yet.
#include "zr/debug.h"
#include "zr/main_event_services.h"

void RunPostedFileIOProc(const WEventRec * /*event*/) { DPrintf("RunPostedFileIOProc: nothing is posted"); }
