// Printer contexts: a document's pages drawn on a raster of the sheet, one
// page at a time, each written to the printer's folder when it ends.
//
// The raster is the whole sheet; the context's device origin lies on it at
// the printable area's top-left corner and its visible part is that area,
// so the margins stay white. The raster exists only while a page is open:
// outside a page the context has no surface and drawing changes nothing.
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>

#include "platform/gdi/printer/printer_internal.h"
#include "platform/locale/utf8_text.h"

namespace platform::gdi_detail {
namespace printer_dc {
// The last job number this process gave out, so two documents started
// before either wrote a page still get numbers of their own.
std::mutex gJobLock;
uint32_t gLastJob = 0;

// A job number above those of the folder and of this process's jobs; false
// when the folder cannot be listed or the numbers ran out.
bool NextJob(int folder, uint32_t *job) {
  uint32_t highest = 0;
  if (!HighestJobInFolder(folder, &highest)) return false;
  std::lock_guard<std::mutex> hold(gJobLock);
  highest = std::max(highest, gLastJob);
  if (highest >= uint32_t(INT_MAX)) return false;  // StartDocA answers the number as an int
  *job = gLastJob = highest + 1;
  return true;
}

int Width(const RECT &r) { return r.right - r.left; }
int Height(const RECT &r) { return r.bottom - r.top; }

// Rounded to the nearest millimetre.
int Millimetres(int dots, int dpi) { return int((int64_t(dots) * 508 + 10 * dpi) / (20 * dpi)); }

// The printer context of the handle with a document, or null.
PrinterJob *Document(HDC handle, Dc **dc) {
  *dc = FindDc(handle);
  return *dc && (*dc)->printer && (*dc)->printer->job ? (*dc)->printer.get() : nullptr;
}

void DropRaster(Dc &dc) {
  dc.surface.reset();
  dc.clipStale = true;
}

// Writes the open page and closes it.
int FinishPage(Dc &dc, PrinterJob &printer) {
  const bool streamEnded = EndStreamPage(dc, printer);
  const int error = WritePageFile(printer.folder, printer.job, printer.pagesWritten + 1, *dc.surface,
                                  printer.config.dpi, printer.title);
  DropRaster(dc);
  printer.pageOpen = false;
  if (error) {
    printer.spoilt = true;
    return error == ENOSPC || error == EDQUOT ? SP_OUTOFDISK : SP_ERROR;
  }
  ++printer.pagesWritten;
  if (!streamEnded) {
    printer.spoilt = true;
    return SP_ERROR;
  }
  return 1;
}

void EndDocument(PrinterJob &printer) {
  CloseStream(printer, false);
  close(printer.folder);
  printer.folder = -1;
  printer.job = 0;
  printer.title.clear();
  printer.pagesWritten = 0;
  printer.pageOpen = false;
  printer.spoilt = false;
}
}  // namespace printer_dc

PrinterJob::~PrinterJob() { Abandon(); }

void PrinterJob::Abandon() {
  if (!job) return;
  for (int page = 1; page <= pagesWritten; ++page) (void)unlinkat(folder, PageFileName(job, page).c_str(), 0);
  CloseStream(*this, true);
  printer_dc::EndDocument(*this);
}

bool PrinterDeviceCaps(const PrinterJob &printer, int index, int *value) {
  using namespace printer_dc;
  const PrinterConfig &c = printer.config;
  switch (index) {
    case TECHNOLOGY: *value = DT_RASPRINTER; return true;
    case HORZRES: *value = Width(c.printable); return true;
    case VERTRES: *value = Height(c.printable); return true;
    case HORZSIZE: *value = Millimetres(Width(c.printable), c.dpi); return true;
    case VERTSIZE: *value = Millimetres(Height(c.printable), c.dpi); return true;
    case LOGPIXELSX:
    case LOGPIXELSY: *value = c.dpi; return true;
    case PHYSICALWIDTH: *value = c.sheet.cx; return true;
    case PHYSICALHEIGHT: *value = c.sheet.cy; return true;
    case PHYSICALOFFSETX: *value = c.printable.left; return true;
    case PHYSICALOFFSETY: *value = c.printable.top; return true;
    default: return false;
  }
}
}  // namespace platform::gdi_detail

namespace platform {
using namespace gdi_detail;

HDC CreateDCA(const char *driver, const char *device, const char *, const void *devMode) {
  if (devMode || !device || (driver && strcasecmp(driver, "WINSPOOL") != 0)) return 0;
  PrinterConfig config;
  if (!ReadPrinterConfig(device, &config)) return 0;
  auto dc = std::make_unique<Dc>();
  dc->bitsPerPixel = 24;
  dc->origin = {config.printable.left, config.printable.top};
  dc->hasVisible = true;
  dc->visible.SetRect(RECT{0, 0, printer_dc::Width(config.printable), printer_dc::Height(config.printable)});
  dc->printer = std::make_unique<PrinterJob>(std::move(config));
  return AddDc(std::move(dc));
}

int StartDocA(HDC handle, const DOCINFOA *info) {
  Dc *dc = FindDc(handle);
  if (!dc || !dc->printer || dc->printer->job || !info || info->cbSize < int32_t(sizeof(DOCINFOA)) || info->lpszOutput)
    return SP_ERROR;
  PrinterJob &printer = *dc->printer;
  const int folder = open(printer.config.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return SP_ERROR;
  uint32_t job = 0;
  if (!printer_dc::NextJob(folder, &job)) {
    close(folder);
    return SP_ERROR;
  }
  printer.folder = folder;
  printer.job = job;
  printer.title = info->lpszDocName ? CodePageToUtf8(info->lpszDocName) : std::string();
  return int(job);
}

int StartPage(HDC handle) {
  Dc *dc = nullptr;
  PrinterJob *printer = printer_dc::Document(handle, &dc);
  if (!printer || printer->pageOpen || printer->spoilt) return SP_ERROR;
  std::shared_ptr<Surface> sheet = Surface::Make(printer->config.sheet.cx, printer->config.sheet.cy, 32);
  if (!sheet) return SP_OUTOFMEMORY;
  for (int y = 0; y < sheet->height; ++y) std::fill_n(sheet->Row(y), sheet->width, 0xFFFFFFu);
  dc->surface = std::move(sheet);
  dc->clipStale = true;
  printer->pageOpen = true;
  printer->bandGiven = false;
  return 1;
}

int EndPage(HDC handle) {
  Dc *dc = nullptr;
  PrinterJob *printer = printer_dc::Document(handle, &dc);
  if (!printer || !printer->pageOpen) return SP_ERROR;
  return printer_dc::FinishPage(*dc, *printer);
}

int EndDoc(HDC handle) {
  Dc *dc = nullptr;
  PrinterJob *printer = printer_dc::Document(handle, &dc);
  if (!printer || printer->pageOpen) return SP_ERROR;
  const bool spoilt = printer->spoilt;
  printer_dc::EndDocument(*printer);
  return spoilt ? SP_ERROR : 1;
}

int AbortDoc(HDC handle) {
  Dc *dc = nullptr;
  PrinterJob *printer = printer_dc::Document(handle, &dc);
  if (!printer) return SP_ERROR;
  printer->Abandon();
  printer_dc::DropRaster(*dc);
  return 1;
}

int Escape(HDC handle, int escape, int inCount, const void *in, void *out) {
  Dc *dc = FindDc(handle);
  if (!dc) return SP_ERROR;
  switch (escape) {
    case QUERYESCSUPPORT: {
      if (!in || inCount < int(sizeof(int32_t))) return SP_ERROR;
      int32_t asked;
      std::memcpy(&asked, in, sizeof asked);
      return asked == QUERYESCSUPPORT || ((asked == NEXTBAND || asked == PASSTHROUGH) && dc->printer) ? 1 : 0;
    }
    case NEXTBAND: {
      if (!dc->printer) return 0;
      PrinterJob &printer = *dc->printer;
      if (!out || !printer.job || !printer.pageOpen) return SP_ERROR;
      // One band covers the page; the empty band after it ends the page.
      RECT band{};
      if (!printer.bandGiven) {
        band = {0, 0, printer_dc::Width(printer.config.printable), printer_dc::Height(printer.config.printable)};
        printer.bandGiven = true;
        std::memcpy(out, &band, sizeof band);
        return 1;
      }
      std::memcpy(out, &band, sizeof band);
      return printer_dc::FinishPage(*dc, printer);
    }
    case PASSTHROUGH: return PassThrough(*dc, inCount, in);
    default: return 0;
  }
}
}  // namespace platform
