// The Adopt methods of every class but the Front Panel: the run-time
// engine does not edit panels, so each refuses with a debug report.
#include "zr/debug.h"
#include "zr/panel_object.h"

// Answers Adopt calls with a refusal code and one debug text that names the method. The parameters
// are unnamed and unread, so a call changes neither the heap nor an object, and any arguments get
// the same answer. The functions share no state and need no order of calls.
int32 RadioClustOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("RadioClustOAdopt in runtime");
  return kAdoptRefused;
}
int32 StdClustOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("StdClustOAdopt in runtime");
  return kAdoptRefused;
}
int32 StdRefNumOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("StdRefNumOAdopt in runtime");
  return kAdoptRefused;
}
int32 IndArrOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("IndArrOAdopt in runtime");
  return kAdoptRefused;
}
int32 DDOOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("DDOOAdopt in runtime");
  return kAdoptRefused;
}
int32 TabControlMethAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("TabControlMeth::Adopt in runtime");
  return kAdoptRefused;
}
// Reports through DPrintf, where the other refusals here use DWarn; the result is the same.
int32 PageMethAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DPrintf("PageMeth::Adopt in runtime");
  return kAdoptRefused;
}
int32 DCOOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("DCOOAdopt in runtime");
  return kAdoptRefused;
}
int32 FPDCOOAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("FPDCOOAdopt in runtime");
  return kAdoptRefused;
}
// Gives kAdoptUnknown, not the kAdoptRefused of the functions above, so keep the two apart when
// changing these together.
int32 GrouperMethAdopt(ObjHeap, int32, ObjArg, ObjArg, ObjArg, ObjArg, ObjArg) {
  DWarn("GrouperMeth::Adopt in runtime");
  return kAdoptUnknown;
}
