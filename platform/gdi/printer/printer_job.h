// The printer a printer context holds, and the state of its document: a
// part of every device context (an empty pointer for other contexts).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"

namespace platform::gdi_detail {
// A configured printer, its lengths in dots.
struct PrinterConfig {
  std::string folder;  // the system's path
  int dpi = 0;
  SIZE sheet{};      // the whole sheet
  RECT printable{};  // on the sheet
};
// A printer context's printer and its document. A document holds the
// printer's folder open, so all its pages go to one folder whatever
// happens to the path; one that ends without EndDoc (AbortDoc, or the
// context deleted) removes the pages it wrote.
struct PrinterJob {
  explicit PrinterJob(PrinterConfig c) : config(std::move(c)) {}
  ~PrinterJob();
  PrinterJob(const PrinterJob &) = delete;
  PrinterJob &operator=(const PrinterJob &) = delete;

  const PrinterConfig config;
  uint32_t job = 0;   // 0: no document
  int folder = -1;    // open while there is a document
  std::string title;  // the document's name, UTF-8
  int pagesWritten = 0;
  bool pageOpen = false;
  bool bandGiven = false;  // NEXTBAND handed out this page's band
  bool spoilt = false;     // a page could not be written
  // The job's PostScript stream (pass-through escapes), -1 until the first
  // one; whether this page's device coordinates were written to it; the
  // raster as it was at the last pass-through (empty: a white page).
  int stream = -1;
  bool streamPageOpen = false;
  std::vector<uint32_t> baseline;

  // Removes the pages written and forgets the document.
  void Abandon();
};
}  // namespace platform::gdi_detail
