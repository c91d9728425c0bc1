// Font objects: made from a logical font, matched to a face once, and the
// stock fonts.
#include <atomic>
#include <cstring>

#include "platform/font_internal.h"

namespace platform::font_detail {
namespace {
// Counts the fonts CreateFontIndirectA makes; stock fonts go through MakeStockFont and are not
// counted. Relaxed order is enough, as no other data is published through the number.
std::atomic<uint64_t> gFontsMade{0};

struct StockFonts {
  // TheStockFonts fills these by position, so their order must match its initialiser. A font that
  // could not be made stays 0.
  HFONT ansiFixed = 0, ansiVar = 0, system = 0, defaultGui = 0;
};

HFONT MakeStockFont(const LOGFONTA &description) {
  std::unique_ptr<Font> font = MakeFont(description);
  return font ? gdi_detail::AddStockObject(std::move(font)) : 0;
}

const StockFonts &TheStockFonts() {
  // The first request for one stock font makes all four, under the language's guard for static
  // initialisation. A failure is not tried again.
  static const StockFonts fonts{
      MakeStockFont(DescribeFont("Courier New", -13, FW_NORMAL)),
      MakeStockFont(DescribeFont("MS Sans Serif", -11, FW_NORMAL)),
      MakeStockFont(DescribeFont("System", 16, FW_BOLD)),
      MakeStockFont(DescribeFont("MS Shell Dlg", -11, FW_NORMAL)),
  };
  return fonts;
}
}  // namespace

LOGFONTA DescribeFont(const char *face, int32_t height, int32_t weight) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfCharSet = CharsetOfCodePage(ActiveCodePage());
  // The struct starts zeroed, so copying at most LF_FACESIZE - 1 characters leaves a terminator.
  if (face) std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

std::unique_ptr<Font> MakeFont(const LOGFONTA &request) {
  auto font = std::make_unique<Font>();
  font->logical = request;
  // A caller's name may fill the whole array without a terminator.
  font->logical.lfFaceName[LF_FACESIZE - 1] = '\0';
  const bool known = request.lfCharSet != DEFAULT_CHARSET && CodePageOfCharset(request.lfCharSet) != 0;
  // Only the resolved charset changes; logical keeps the one asked for, which FontInfo hands back.
  font->charset = known ? request.lfCharSet : CharsetOfCodePage(ActiveCodePage());
  font->codePage = CodePageOfCharset(font->charset);
  if (font->codePage == 0) font->codePage = ActiveCodePage();  // an active page of no character set
  // Widened before the sign is dropped, as the lowest int32_t has no positive counterpart. A
  // height of -13 asks for 13 pixels, -5000 for 1024, and 0 leaves the size out of the match.
  const int64_t height = request.lfHeight;
  FaceMatch match;
  if (!MatchFace(font->logical, int(std::min<int64_t>(height < 0 ? -height : height, 1024)), &match)) return nullptr;
  font->real = RealFont::Open(match, font->logical);
  if (!font->real) return nullptr;
  return font;
}

Font *FontOf(const gdi_detail::Dc &dc) {
  if (Font *font = gdi_detail::Find<Font>(dc.state.font)) return font;
  return gdi_detail::Find<Font>(TheStockFonts().system);
}
}  // namespace platform::font_detail

namespace platform::gdi_detail {
HGDIOBJ StockFont(int which) {
  switch (which) {
    case ANSI_FIXED_FONT: return font_detail::TheStockFonts().ansiFixed;
    case ANSI_VAR_FONT: return font_detail::TheStockFonts().ansiVar;
    case SYSTEM_FONT: return font_detail::TheStockFonts().system;
    case DEFAULT_GUI_FONT: return font_detail::TheStockFonts().defaultGui;
    default: return 0;
  }
}

int FontInfo(HGDIOBJ handle, int size, void *out) {
  const font_detail::Font *font = Find<font_detail::Font>(handle);
  // A short buffer gets nothing rather than part of the struct.
  if (!font || !out || size < int(sizeof(LOGFONTA))) return 0;
  std::memcpy(out, &font->logical, sizeof(LOGFONTA));
  return int(sizeof(LOGFONTA));
}
}  // namespace platform::gdi_detail

namespace platform {
HFONT CreateFontIndirectA(const LOGFONTA *request) {
  if (!request) return 0;
  std::unique_ptr<font_detail::Font> font = font_detail::MakeFont(*request);
  if (!font) return 0;
  font_detail::gFontsMade.fetch_add(1, std::memory_order_relaxed);
  return gdi_detail::AddObject(std::move(font));
}

uint64_t GdiFontsMade() { return font_detail::gFontsMade.load(std::memory_order_relaxed); }
}  // namespace platform
