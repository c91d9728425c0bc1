// The printer configuration: a printer's section of the INI file that
// ZR_PRINTERS names, checked value by value and turned into dots.
#include <charconv>
#include <cstdlib>
#include <optional>

#include "platform/gdi/printer/printer_internal.h"
#include "platform/locale/utf8_text.h"
#include "platform/settings/profile.h"

namespace platform::gdi_detail {
namespace printer_config {
constexpr int kMinDpi = 50, kMaxDpi = 2400;
constexpr int kMinPaper = 10, kMaxPaper = 20000;  // tenths of a millimetre
constexpr int kMaxMargin = 20000;
// A4 and a margin of 5 mm.
constexpr int kDefaultDpi = 300, kDefaultWidth = 2100, kDefaultHeight = 2970, kDefaultMargin = 50;
// The raster of a page is one surface.
constexpr int64_t kMaxSheetDots = kMaxSurfacePixels;

// The key's value as a decimal number in [low, high], the default when the
// key is missing; false when it is there but no such number.
bool ReadNumber(const std::string &file, const std::string &section, const char *key, int fallback, int low, int high,
                int *value) {
  const std::optional<std::string> text = ProfileGetString(file, section, key);
  if (!text) {
    *value = fallback;
    return true;
  }
  const char *begin = text->data(), *end = begin + text->size();
  int number = 0;
  const auto [stop, error] = std::from_chars(begin, end, number);
  if (text->empty() || *begin == '-' || error != std::errc() || stop != end || number < low || number > high)
    return false;
  *value = number;
  return true;
}

// Tenths of a millimetre in dots, rounded to the nearest.
int Dots(int tenths, int dpi) { return int((int64_t(tenths) * dpi * 2 + 254) / 508); }
}  // namespace printer_config

bool ReadPrinterConfig(const std::string &name, PrinterConfig *config) {
  using namespace printer_config;
  const char *file = std::getenv("ZR_PRINTERS");
  if (!file || !*file || name.empty()) return false;
  const std::string section = CodePageToUtf8(name);
  const std::optional<std::string> folder = ProfileGetString(file, section, "Folder");
  if (!folder || folder->empty() || (*folder)[0] != '/') return false;

  int dpi, width, height, left, top, right, bottom;
  if (!ReadNumber(file, section, "Resolution", kDefaultDpi, kMinDpi, kMaxDpi, &dpi) ||
      !ReadNumber(file, section, "PaperWidth", kDefaultWidth, kMinPaper, kMaxPaper, &width) ||
      !ReadNumber(file, section, "PaperHeight", kDefaultHeight, kMinPaper, kMaxPaper, &height) ||
      !ReadNumber(file, section, "MarginLeft", kDefaultMargin, 0, kMaxMargin, &left) ||
      !ReadNumber(file, section, "MarginTop", kDefaultMargin, 0, kMaxMargin, &top) ||
      !ReadNumber(file, section, "MarginRight", kDefaultMargin, 0, kMaxMargin, &right) ||
      !ReadNumber(file, section, "MarginBottom", kDefaultMargin, 0, kMaxMargin, &bottom))
    return false;
  const SIZE sheet{Dots(width, dpi), Dots(height, dpi)};
  const RECT printable{Dots(left, dpi), Dots(top, dpi), sheet.cx - Dots(right, dpi), sheet.cy - Dots(bottom, dpi)};
  if (int64_t(sheet.cx) * sheet.cy > kMaxSheetDots || printable.right <= printable.left ||
      printable.bottom <= printable.top)
    return false;
  config->folder = *folder;
  config->dpi = dpi;
  config->sheet = sheet;
  config->printable = printable;
  return true;
}
}  // namespace platform::gdi_detail
