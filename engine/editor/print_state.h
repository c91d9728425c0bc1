// What the print module keeps while it prints and what drawing reads of
// it: whether pages are printed through bitmaps, the open print job's
// window and scale (pixmaps are printed scaled by it), the print device
// context, the print-to-file file, the print error word, and the printer
// resolution. Main thread only.
#pragma once

#include "zr/events.h"
#include "zr/files.h"
#include "zr/types.h"

struct PrintState {
  int32 bitmapPrintMode;  // pages are printed through bitmaps; printers are drawn like screens
  WindHandle jobWindow;   // the print job's window while a job is open, else 0
  float jobScale;         // the print job's scale factor
  uintptr_t printDC;      // the current print device context
  File printToFile;       // 0 when printing to the printer
  int32 printError;       // 35 file errors, 31 printer errors
};
PrintState &ThePrintState(void);

// The printer resolution in dots per inch, vertical first (the order
// DSetResolution takes): 600 x 600, with the warning "Printer resolution
// not set.", until the print module sets it.
void GetPrinterResolution(int32 *vertical, int32 *horizontal);
void SetPrinterResolution(int32 vertical, int32 horizontal);

// Set while a VI whose panel has special dialog images prints: printed
// pictures are then drawn through shadow images at scale 1 instead of 2.
int32 PrintSpecialImagesFlag(void);
void SetPrintSpecialImagesFlag(int32 on);
