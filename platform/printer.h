// Printers: device contexts whose pages become PNG files in a folder.
//
// The printers are named in the printer configuration: an INI file (UTF-8,
// read with the profile reader) named by the environment variable
// ZR_PRINTERS, one section a printer, the section's name the printer's:
//
//   [Office]
//   Folder=/srv/pages/office
//   Resolution=300
//   PaperWidth=2100
//   PaperHeight=2970
//   MarginLeft=50
//   MarginTop=50
//   MarginRight=50
//   MarginBottom=50
//
// Folder (required): an absolute path to the folder the pages go to.
// Resolution: dots per inch, 50 to 2400 (default 300). PaperWidth and
// PaperHeight: the sheet, in tenths of a millimetre, 10 to 20000 (default
// A4). MarginLeft, MarginTop, MarginRight, MarginBottom: the unprintable
// margins, tenths of a millimetre, 0 to 20000 (default 5 mm each); the
// printable area must keep at least one dot each way. Values are decimal
// numbers without a sign.
//
// Lengths become dots rounded to the nearest (halves up). A printer whose
// section is missing or holds a value out of range, or whose sheet would
// need a raster of more than 2^26 dots, is not there: CreateDCA fails.
//
// Device coordinates have (0, 0) at the top-left corner of the printable
// area, which lies at (PHYSICALOFFSETX, PHYSICALOFFSETY) on the sheet.
// Between StartPage and EndPage the context draws on the page's raster like
// a memory context, white when the page starts; the margins stay white,
// and drawing outside a page changes nothing.
//
// A document (StartDocA) is a print job with a number N: one more than the
// highest number of a job in the folder when it starts (and than any job
// this process started before), so the pages of earlier jobs stay. Each
// page is written when it ends, as the file "job<N>-page<M>.png" (M from
// 1): the whole sheet at the printer's resolution in 8-bit RGB, the
// resolution in a pHYs chunk, the document's name in an iTXt chunk
// "Title". Names never come from the document. A page file is created
// without following a symbolic link and never replaces a file already
// there. AbortDoc, and DeleteDC before EndDoc, remove the pages the job
// wrote.
//
// Out of order calls (StartPage without a document, EndPage without a page,
// EndDoc while a page is open, a second StartDocA, ...) fail with SP_ERROR
// and change nothing. Once a page could not be written the job is spoilt:
// StartPage and NEXTBAND fail, EndDoc ends the job with SP_ERROR (keeping
// the pages written), AbortDoc removes them.
#pragma once

#include <cstdint>

#include "platform/gdi/gdi.h"

namespace platform {
// Device capabilities of printers (GetDeviceCaps); HORZRES and VERTRES
// are the printable area's size in dots, HORZSIZE and VERTSIZE in
// millimetres.
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int PHYSICALWIDTH = 110;  // the sheet, in dots
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;  // the printable area on the sheet, in dots
constexpr int PHYSICALOFFSETY = 113;
constexpr int DT_RASPRINTER = 2;

// Results of the document and page calls: above 0 on success.
constexpr int SP_ERROR = -1;
constexpr int SP_OUTOFDISK = -4;    // the folder took no more
constexpr int SP_OUTOFMEMORY = -5;  // no memory for the page's raster

// A context of the printer named `device`, in the engine's code page.
// `driver`: null or "WINSPOOL"; `output` is not used; `devMode` (print
// settings from a dialog) must be null. 0 on failure.
HDC CreateDCA(const char *driver, const char *device, const char *output, const void *devMode);

struct DOCINFOA {
  int32_t cbSize;            // sizeof(DOCINFOA)
  const char *lpszDocName;   // null: none
  const char *lpszOutput;    // must be null: pages go to the printer's folder
  const char *lpszDatatype;  // not used: pages are rasters
  uint32_t fwType;           // DI_APPBANDING or 0
};
constexpr uint32_t DI_APPBANDING = 1;
// The job's number, or SP_ERROR.
int StartDocA(HDC dc, const DOCINFOA *info);
int StartPage(HDC dc);
int EndPage(HDC dc);
int EndDoc(HDC dc);
int AbortDoc(HDC dc);

// Escapes. QUERYESCSUPPORT: `in` holds an int32_t escape number (inCount at
// least 4); answers 1 when the context supports that escape, else 0.
// NEXTBAND (printer contexts, inside a page): `out` is a RECT; the first
// call of a page answers the whole printable area (device coordinates),
// the next one an empty rectangle, and ends the page as EndPage does.
// Answers above 0 on success, 0 for an escape the context does not
// support, SP_ERROR (or EndPage's error) on failure.
//
// PASSTHROUGH (printer contexts, inside a page): `in` holds a 16-bit length
// and that many bytes of PostScript, which are appended to the job's
// PostScript stream, the file "job<N>.ps" in the printer's folder (made
// at the job's first pass-through, never replacing a file). Before them,
// what was drawn on the page's raster since the last pass-through is
// added to the stream as an image of the changed box, so the stream keeps
// the page's order; each page of the stream ends with "showpage". AbortDoc
// removes the stream with the pages.
constexpr int NEXTBAND = 3;
constexpr int QUERYESCSUPPORT = 8;
constexpr int PASSTHROUGH = 19;
int Escape(HDC dc, int escape, int inCount, const void *in, void *out);
}  // namespace platform
