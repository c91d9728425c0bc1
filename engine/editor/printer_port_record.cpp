// The printer-port record: made for a printer page's image, read for the
// page's depth and bounds.
#include "editor/printer_port_record.h"

#include "zr/memory.h"

// The record keeps the printRecord handle itself, not a copy, so PrinterPortPage and
// PrinterPortSetup read whatever the print record holds when they are called. That handle must
// stay valid as long as the record is read.
UHandle NewPrinterPortRecord(int32 depth, File value, UHandle printRecord) {
  UHandle record = AZNewHClr(sizeof(PrinterPortRecord));
  if (record) *PrinterPortOf(record) = PrinterPortRecord{depth, value, printRecord};
  return record;
}

Rect PrinterPortPage(UHandle record) {
  const UHandle print = PrinterPortOf(record)->printRecord;
  if (!print) return Rect{0, 0, 0, 0};
  return reinterpret_cast<const PrintRecord *>(*print)->page;
}

PrintSetupRecord PrinterPortSetup(UHandle record) {
  PrintSetupRecord setup{};
  setup.scale = 1;
  const UHandle print = PrinterPortOf(record)->printRecord;
  if (!print) return setup;
  const int32 size = AZGetHandleSize(print);
  // The handle's size decides how much is taken: 52 bytes or more give the whole record, 32 to 51
  // only the page, and fewer leave the empty page.
  if (size >= int32(sizeof(PrintSetupRecord)))
    setup = *reinterpret_cast<const PrintSetupRecord *>(*print);
  else if (size >= int32(__builtin_offsetof(PrintSetupRecord, marginTop)))
    setup.page = reinterpret_cast<const PrintSetupRecord *>(*print)->page;
  return setup;
}
