// Text records in their least form: the stored bytes of a loaded record,
// so that a label loads and unloads its text without the text engine.
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_record.h"

MgErr TLoad(ResRefnum file, UHandle /*text*/, int32 id, TextRecHandle *record, Bool32 /*checkScripts*/) {
  if (!record) {
    DWarn("TLoad:  passed null Text");
    return kErrArg;
  }
  *record = nullptr;
  UHandle stored = nullptr;
  MgErr err = RGet(file, FourCharTag("TRec"), id, &stored);
  if (err) err = RGet(file, FourCharTag("TREC"), id, &stored);
  if (err) return err;
  return DSNewHandleFromPtr(*stored, record, AZGetHandleSize(stored));
}

void TDispose(TextRecHandle record) {
  if (record) DSDisposeHandle(record);
}
