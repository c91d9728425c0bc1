// The printer-port record: made for a printer page's image, read for the
// page's depth and bounds.
#include "editor/printer_port_record.h"

#include "zr/memory.h"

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
