// The system's fonts and the sizes of window frames, as SystemParametersInfo
// tells them: the caption and message fonts are the system look's, every
// other one "Tahoma" at an em height of 11 pixels. Window titles are drawn in
// the caption font, made again only when the look names another one.
#include <cstring>

#include "platform/font_internal.h"
#include "platform/system/system_look.h"

namespace platform {
namespace {
constexpr char kSystemFace[] = "Tahoma";
constexpr int32_t kSystemFontHeight = -11;

LOGFONTA SystemFont() { return font_detail::DescribeFont(kSystemFace, kSystemFontHeight, FW_NORMAL); }

NONCLIENTMETRICSA NonClientMetrics() {
  const SystemLook &look = SystemLookGet();
  NONCLIENTMETRICSA m{};
  m.cbSize = sizeof m;
  m.iBorderWidth = look.borderWidth;
  m.iScrollWidth = look.vScrollBarWidth;
  m.iScrollHeight = look.hScrollBarHeight;
  m.iCaptionWidth = m.iCaptionHeight = look.captionHeight;
  m.lfCaptionFont = font_detail::DescribeFont(look.captionFace ? look.captionFace : kSystemFace, look.captionFontHeight,
                                              look.captionFontWeight);
  m.iSmCaptionWidth = m.iSmCaptionHeight = look.captionHeight;
  m.lfSmCaptionFont = SystemFont();
  m.iMenuWidth = m.iMenuHeight = look.captionHeight;
  m.lfMenuFont = m.lfStatusFont = SystemFont();
  m.lfMessageFont =
      font_detail::DescribeFont(look.messageFace ? look.messageFace : kSystemFace, look.messageFontHeight, FW_NORMAL);
  return m;
}
// The caption font of the look, kept while the look names the same font.
std::shared_ptr<font_detail::RealFont> CaptionFont() {
  static std::mutex lock;
  static auto *kept = new std::pair<LOGFONTA, std::shared_ptr<font_detail::RealFont>>();
  const LOGFONTA wanted = NonClientMetrics().lfCaptionFont;
  std::lock_guard<std::mutex> hold(lock);
  if (!kept->second || std::memcmp(&kept->first, &wanted, sizeof wanted) != 0) {
    std::unique_ptr<font_detail::Font> font = font_detail::MakeFont(wanted);
    if (!font) return nullptr;
    *kept = {wanted, font->real};
  }
  return kept->second;
}
}  // namespace

namespace font_detail {
void PaintCaptionText(gdi_detail::Surface &surface, const gdi_detail::Region &clip, const RECT &area,
                      const std::string &title, uint32_t pixel) {
  if (title.empty() || area.left >= area.right) return;
  const std::shared_ptr<RealFont> font = CaptionFont();
  if (!font) return;
  std::u32string codes;
  DecodeUtf8(title, &codes);
  TextLayout layout;
  layout.codes = std::move(codes);
  RealFont::Held glyphs(*font);
  LayOutHeld(glyphs, nullptr, 0, &layout);
  gdi_detail::Region inside(area);
  inside.Intersect(clip);
  const POINT at{area.left, area.top + (area.bottom - area.top - font->Metrics().tmHeight) / 2};
  PaintText(surface, inside, at, glyphs, layout, LineStyle{}, pixel);
}
}  // namespace font_detail

bool SystemParametersInfoA(uint32_t action, uint32_t param, void *data, uint32_t) {
  if (!data) return false;
  switch (action) {
    case SPI_GETICONTITLELOGFONT: {
      if (param != sizeof(LOGFONTA)) return false;
      const LOGFONTA font = SystemFont();
      std::memcpy(data, &font, sizeof font);
      return true;
    }
    case SPI_GETNONCLIENTMETRICS: {
      uint32_t size = 0;
      std::memcpy(&size, data, sizeof size);
      if (param != sizeof(NONCLIENTMETRICSA) || size != param) return false;
      const NONCLIENTMETRICSA metrics = NonClientMetrics();
      std::memcpy(data, &metrics, sizeof metrics);
      return true;
    }
    default: return false;
  }
}
}  // namespace platform
