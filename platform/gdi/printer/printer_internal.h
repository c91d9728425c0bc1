// What the files of the printer contexts share: the printer's
// configuration, its capabilities and the writing of a page.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/printer/printer_job.h"
#include "platform/printer.h"

namespace platform::gdi_detail {
// The printer of that name (the engine's code page) in the configuration
// file ZR_PRINTERS names; false when there is no such printer or one of its
// values is out of range.
[[nodiscard]] bool ReadPrinterConfig(const std::string &name, PrinterConfig *config);

// The answer of GetDeviceCaps for the capabilities a printer has its own
// value of; false for the others.
bool PrinterDeviceCaps(const PrinterJob &printer, int index, int *value);

// Writes the sheet as page `page` of job `job` into the folder: a new file
// (never replacing one, never through a link), RGB at `dpi` dots per inch,
// `title` (UTF-8, may be empty) in an iTXt chunk. 0, or the errno value of
// the failure; a file begun is removed again.
int WritePageFile(int folder, uint32_t job, int page, const Surface &sheet, int dpi, const std::string &title);
// The file name of a page.
std::string PageFileName(uint32_t job, int page);
// The highest job number of the page files in the folder (0 when none);
// false when the folder cannot be listed.
[[nodiscard]] bool HighestJobInFolder(int folder, uint32_t *highest);

// The pass-through escape: appends the PostScript (a 16-bit length, then
// the bytes) to the job's stream, after the raster drawn since the last
// one. Above 0 on success, SP_ERROR or SP_OUTOFDISK on failure.
int PassThrough(Dc &dc, int inCount, const void *in);
// Ends the page in the job's stream when it has one (the raster drawn
// since the last pass-through first); false when the stream took no more.
bool EndStreamPage(Dc &dc, PrinterJob &printer);
// Closes the job's stream; `remove` deletes its file too.
void CloseStream(PrinterJob &printer, bool remove);
}  // namespace platform::gdi_detail
