// Text records and font references in their least form: the stored bytes
// of a loaded record, and font numbers taken as font-table indices, so
// that labels and tables load and unload without the text engine.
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

MgErr TLoadFontReference(ResRefnum file, int32 fontNumber, FontIndex *font) {
  *font = 0;
  UHandle table = nullptr;
  if (const MgErr err = RGet(file, FourCharTag("FTAB"), 128, &table)) return err;
  if (fontNumber < 0) return kErrArg;
  *font = fontNumber;
  return kErrNone;
}
