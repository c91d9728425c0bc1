// The pass-through escape of file printers: PostScript a program writes
// for the printer goes, byte for byte, into the job's PostScript stream,
// the file "job<N>.ps" in the printer's folder, made at the job's first
// pass-through.
//
// A page may mix pass-through PostScript with drawing on its raster (a
// metafile played into the context mid-page, say). So that the stream
// keeps the page's order, the raster is compared with what it was at the
// last pass-through before new bytes are appended: the box of pixels that
// changed goes into the stream first, as a PostScript colour image of
// that box. The stream sets up, at each page's first bytes, device
// coordinates as the context draws in them: dots from the printable
// area's top-left corner, y growing downwards; each page ends with
// "showpage".
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdi/printer/printer_internal.h"

namespace platform::gdi_detail {
namespace printer_passthrough {
bool WriteAll(int fd, const void *data, size_t length) {
  const auto *at = static_cast<const uint8_t *>(data);
  while (length > 0) {
    const ssize_t n = write(fd, at, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += n;
    length -= size_t(n);
  }
  return true;
}
bool WriteText(int fd, const std::string &text) { return WriteAll(fd, text.data(), text.size()); }

// Opens the job's stream at its first use: a new file, never through a
// link and never replacing one.
bool OpenStream(PrinterJob &printer) {
  if (printer.stream >= 0) return true;
  const std::string name = "job" + std::to_string(printer.job) + ".ps";
  printer.stream = openat(printer.folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (printer.stream < 0) return false;
  return WriteText(printer.stream, "%!PS-Adobe-3.0\n");
}

// The page's device coordinates, written before its first bytes.
bool BeginStreamPage(PrinterJob &printer) {
  if (printer.streamPageOpen) return true;
  const PrinterConfig &c = printer.config;
  char text[200];
  const double unit = 72.0 / c.dpi;
  snprintf(text, sizeof text, "gsave 0 %.4f translate %.6f %.6f scale %d %d translate\n", c.sheet.cy * unit, unit,
           -unit, int(c.printable.left), int(c.printable.top));
  printer.streamPageOpen = true;
  return WriteText(printer.stream, text);
}

// The box of the raster that differs from the baseline (white when there
// is none yet); false when nothing changed.
bool ChangedBox(Surface &sheet, const std::vector<uint32_t> &baseline, RECT *box) {
  int x1 = sheet.width, y1 = sheet.height, x2 = 0, y2 = 0;
  for (int y = 0; y < sheet.height; ++y) {
    const uint32_t *row = sheet.Row(y);
    for (int x = 0; x < sheet.width; ++x) {
      const uint32_t before = baseline.empty() ? 0xFFFFFFu : baseline[size_t(y) * size_t(sheet.width) + size_t(x)];
      if ((row[x] & 0xFFFFFFu) == (before & 0xFFFFFFu)) continue;
      if (x < x1) x1 = x;
      if (x >= x2) x2 = x + 1;
      if (y < y1) y1 = y;
      y2 = y + 1;
    }
  }
  if (x1 >= x2 || y1 >= y2) return false;
  *box = RECT{x1, y1, x2, y2};
  return true;
}

// Adds the raster drawn since the last pass-through to the stream as an
// image of the changed box, and takes the raster as the new baseline.
bool FlushRaster(Dc &dc, PrinterJob &printer) {
  if (!dc.surface) return true;
  Surface &sheet = *dc.surface;
  RECT box{};
  if (ChangedBox(sheet, printer.baseline, &box)) {
    const int w = box.right - box.left, h = box.bottom - box.top;
    std::string text;
    char line[200];
    snprintf(line, sizeof line, "gsave %d %d translate %d %d scale /rasterrow %d string def\n",
             int(box.left - printer.config.printable.left), int(box.top - printer.config.printable.top), w, h, w * 3);
    text += line;
    snprintf(line, sizeof line,
             "%d %d 8 [%d 0 0 %d 0 0] {currentfile rasterrow readhexstring pop} false 3 colorimage\n", w, h, w, h);
    text += line;
    static const char kHex[] = "0123456789abcdef";
    for (int y = box.top; y < box.bottom; ++y) {
      const uint32_t *row = sheet.Row(y);
      int column = 0;
      for (int x = box.left; x < box.right; ++x) {
        const uint32_t p = row[x];
        const uint8_t rgb[3] = {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
        for (uint8_t v : rgb) {
          text += kHex[v >> 4];
          text += kHex[v & 15];
        }
        if (++column == 40 && x + 1 < box.right) {
          text += '\n';
          column = 0;
        }
      }
      text += '\n';
    }
    text += "grestore\n";
    if (!WriteText(printer.stream, text)) return false;
  }
  printer.baseline.resize(size_t(sheet.width) * size_t(sheet.height));
  for (int y = 0; y < sheet.height; ++y)
    std::memcpy(&printer.baseline[size_t(y) * size_t(sheet.width)], sheet.Row(y), size_t(sheet.width) * 4);
  return true;
}
}  // namespace printer_passthrough

int PassThrough(Dc &dc, int inCount, const void *in) {
  using namespace printer_passthrough;
  if (!dc.printer) return 0;
  PrinterJob &printer = *dc.printer;
  if (!in || inCount < 2 || !printer.job || !printer.pageOpen || printer.spoilt) return SP_ERROR;
  uint16_t length = 0;
  std::memcpy(&length, in, 2);
  if (int(length) > inCount - 2) return SP_ERROR;
  if (!OpenStream(printer) || !BeginStreamPage(printer) || !FlushRaster(dc, printer) ||
      !WriteAll(printer.stream, static_cast<const uint8_t *>(in) + 2, length)) {
    printer.spoilt = true;
    return errno == ENOSPC || errno == EDQUOT ? SP_OUTOFDISK : SP_ERROR;
  }
  return 1;
}

bool EndStreamPage(Dc &dc, PrinterJob &printer) {
  using namespace printer_passthrough;
  if (printer.stream < 0) return true;
  bool ok = BeginStreamPage(printer) && FlushRaster(dc, printer) && WriteText(printer.stream, "grestore showpage\n");
  printer.streamPageOpen = false;
  printer.baseline.clear();
  return ok;
}

void CloseStream(PrinterJob &printer, bool remove) {
  if (printer.stream < 0) return;
  close(printer.stream);
  printer.stream = -1;
  printer.streamPageOpen = false;
  printer.baseline.clear();
  if (remove) (void)unlinkat(printer.folder, ("job" + std::to_string(printer.job) + ".ps").c_str(), 0);
}
}  // namespace platform::gdi_detail
