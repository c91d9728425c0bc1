// The least form of what drawing calls of the PostScript page output,
// until it is built: a page only empties its spool file.
#include "draw/draw_services.h"
#include "draw/images/image_entries.h"
#include "editor/printer_port_record.h"
#include "zr/debug.h"

void PSOpenPage(ImageID image) {
  const File spool = PrinterPortOf(IHandleWord(IValidEntry(image), 0))->value;
  int32 size = 0;
  if (FGetEOF(spool, &size) != kErrNone) {
    DPrintf("PSFlushFileToPrinter: FGetEOF error");
    return;
  }
  if (size > 0 && FSetEOF(spool, 0) != kErrNone) DPrintf("PSOpenPage: the spool file was not emptied");
}

void PSClosePage(ImageID) {}
