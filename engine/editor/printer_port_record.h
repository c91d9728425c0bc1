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

// The print record holds the page rectangle after six 32-bit words.
struct PrintRecord {
  int32 header[6];
  Rect page;
};
static_assert(__builtin_offsetof(PrintRecord, page) == 24 && sizeof(PrintRecord) == 32);

// A new record in an AZ handle; NULL without memory.
UHandle NewPrinterPortRecord(int32 depth, File value, UHandle printRecord);
// The record a handle holds.
inline PrinterPortRecord *PrinterPortOf(UHandle record) { return reinterpret_cast<PrinterPortRecord *>(*record); }
// The page rectangle of the record's print record; empty when it has none.
Rect PrinterPortPage(UHandle record);
