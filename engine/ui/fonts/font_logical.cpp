// The OS's description of a requested font. An ordinary name is the face;
// a predefined font ("0", "1", "2") of size 0 is the desktop's own font of
// that kind (the icon-title font, or the menu font for the system font),
// with its height, slant, lines and weight; of another size it is the face
// the predefined font really has. The character set is the user's code
// page's when the face has it, else the system font's.
#include "ui/fonts/font_logical.h"

#include <cstdlib>
#include <cstring>

#include "ui/fonts/font_table.h"
#include "zr/debug.h"

namespace {
constexpr int32 kAppKind = 0;
constexpr int32 kSystemKind = 1;

// The desktop's font for the predefined font of that kind.
platform::LOGFONTA SystemLogFont(int32 kind) {
  platform::LOGFONTA font{};
  if (kind == kSystemKind) {
    platform::NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (platform::SystemParametersInfoA(platform::SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return metrics.lfMenuFont;
  }
  if (platform::SystemParametersInfoA(platform::SPI_GETICONTITLELOGFONT, sizeof font, &font, 0)) return font;
  if (platform::GetObject(platform::GetStockObject(platform::ANSI_VAR_FONT), sizeof font, &font)) return font;
  DAbort("Couldn't get logFont from ANSI_VAR_FONT");
  return font;
}

uInt8 SystemCharset() {
  platform::LOGFONTA font{};
  if (!platform::GetObject(platform::GetStockObject(platform::SYSTEM_FONT), sizeof font, &font))
    DAbort("Couldn't get logFont from SYSTEM_FONT");
  return font.lfCharSet;
}

// The code page of the user's text ("1252" from the locale).
uInt32 DefaultCodePage() {
  char page[16];
  if (!platform::GetLocaleInfoA(platform::LOCALE_USER_DEFAULT, platform::LOCALE_IDEFAULTANSICODEPAGE, page,
                                int(sizeof page)))
    return 0;
  return uInt32(std::strtoul(page, nullptr, 10));
}

bool IsDoubleBytePage(uInt32 page) { return page == 932 || page == 936 || page == 949 || page == 950 || page == 1361; }

struct FaceQuery {
  const platform::LOGFONTA *wanted;
  bool found;
};

// A face of the same name (exact case), set, weight, slant and lines.
int TFaceCharsetEnumProc(const platform::ENUMLOGFONTEXA *font, const platform::NEWTEXTMETRICEXA *, uint32_t,
                         platform::LPARAM context) {
  auto *query = reinterpret_cast<FaceQuery *>(context);
  const platform::LOGFONTA &have = font->elfLogFont, &want = *query->wanted;
  query->found = strcmp(have.lfFaceName, want.lfFaceName) == 0 && have.lfCharSet == want.lfCharSet &&
                 have.lfWeight == want.lfWeight && have.lfItalic == want.lfItalic &&
                 have.lfUnderline == want.lfUnderline && have.lfStrikeOut == want.lfStrikeOut;
  return query->found ? 0 : 1;
}

uInt8 RequestCharset(uintptr_t dc, const platform::LOGFONTA &font) {
  const uInt32 page = DefaultCodePage();
  platform::CHARSETINFO info{};
  if (platform::TranslateCharsetInfo(page, &info, platform::TCI_SRCCODEPAGE)) {
    platform::LOGFONTA wanted = font;
    wanted.lfCharSet = uInt8(info.ciCharset);
    FaceQuery query{&wanted, false};
    (void)platform::EnumFontFamiliesExA(platform::HDC(dc), &wanted, TFaceCharsetEnumProc, platform::LPARAM(&query), 0);
    if (query.found) return wanted.lfCharSet;
  }
  return IsDoubleBytePage(page) ? platform::DEFAULT_CHARSET : SystemCharset();
}

void SetFace(platform::LOGFONTA *font, const uInt8 *bytes, size_t length) {
  if (length > platform::LF_FACESIZE - 1) length = platform::LF_FACESIZE - 1;
  memcpy(font->lfFaceName, bytes, length);
  font->lfFaceName[length] = 0;
}
}  // namespace

FontRequest FontBuildRequest(uintptr_t dc, ConstPStr name, int32 size, int32 style, int32 weight) {
  FontRequest request{};
  platform::LOGFONTA &font = request.logical;
  const int32 kind = FontPredefinedKind(name);
  if (kind >= 0 && size == 0) {
    const platform::LOGFONTA system = SystemLogFont(kind);
    memcpy(font.lfFaceName, system.lfFaceName, sizeof font.lfFaceName);
    font.lfFaceName[platform::LF_FACESIZE - 1] = 0;
    size = system.lfHeight;
    if (system.lfItalic) style |= kFontItalic;
    if (system.lfUnderline) style |= kFontUnderline;
    if (system.lfStrikeOut) style |= kFontStrikeOut;
    weight = FontWeightFromOS(system.lfWeight);
    request.fromSystemMetrics = true;
  } else if (kind >= 0) {
    const FontIndex current = kind == kAppKind ? gAppFont : kind == kSystemKind ? gSystemFont : gDialogFont;
    uInt8 face[256] = {9, 'H', 'e', 'l', 'v', 'e', 't', 'i', 'c', 'a'};
    if (FontIsLive(current)) GetRealName(current, face);
    SetFace(&font, face + 1, face[0]);
  } else {
    SetFace(&font, name + 1, name[0]);
  }
  font.lfHeight = size;
  font.lfWidth = gFontWidthOverride;
  font.lfWeight = FontWeightToOS(weight);
  font.lfItalic = (style & kFontItalic) != 0;
  font.lfUnderline = (style & kFontUnderline) != 0;
  font.lfStrikeOut = (style & kFontStrikeOut) != 0;
  font.lfOutPrecision = platform::OUT_TT_PRECIS;
  font.lfCharSet = RequestCharset(dc, font);
  request.style = style;
  return request;
}
