// The record the print module keeps for a printer page drawn into: the
// depth it prints at, the value the printing code gave (its spool file,
// where PostScript text goes) and the print record, whose page rectangle
// is the page's bounds. The image of a printer page (kind 14) holds the
// record's handle; the print record stays the print module's.
#pragma once

#include "zr/files.h"
#include "zr/geometry.h"
#include "zr/types.h"

struct PrinterPortRecord {
  int32 depth;          // bits per pixel; 1 prints in black and white only
  File value;           // the spool file
  UHandle printRecord;  // a PrintRecord
};
static_assert(__builtin_offsetof(PrinterPortRecord, value) == 4 &&
              __builtin_offsetof(PrinterPortRecord, printRecord) == 8 && sizeof(PrinterPortRecord) == 12);

// The print set-up record: the page rectangle after six 32-bit words
// (bottom the page height, right its width, in points), then the printer's
// unprintable margins in inches and the scale from points to the printer's
// dots that printing through the driver writes into the page matrix.
struct PrintSetupRecord {
  int32 header[6];
  Rect page;
  float marginTop, marginLeft, marginBottom, marginRight;
  float scale;
};
static_assert(__builtin_offsetof(PrintSetupRecord, page) == 24 &&
              __builtin_offsetof(PrintSetupRecord, marginTop) == 32 &&
              __builtin_offsetof(PrintSetupRecord, scale) == 48 && sizeof(PrintSetupRecord) == 52);
using PrintRecord = PrintSetupRecord;

// A new record in an AZ handle; NULL without memory.
UHandle NewPrinterPortRecord(int32 depth, File value, UHandle printRecord);
// The record a handle holds.
inline PrinterPortRecord *PrinterPortOf(UHandle record) { return reinterpret_cast<PrinterPortRecord *>(*record); }
// The page rectangle of the record's print record; empty when it has none.
Rect PrinterPortPage(UHandle record);
// The whole set-up record of the port (margins 0 and scale 1 when it has
// none, or when its record is too short to hold them).
PrintSetupRecord PrinterPortSetup(UHandle record);
