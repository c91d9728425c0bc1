// Faces realised at a size, and their metrics.
//
// Scalable faces. The em height follows from the request: a negative
// height is the em height; a positive one is the cell height, which the
// face's Windows ascent and descent (OS/2 usWinAscent, usWinDescent) fill
// exactly, ascent first. Ascent and descent are those two values at the
// em height, rounded; the external leading is the hhea line gap beyond the
// Windows ascent and descent; the average width is the OS/2 average width
// (or, with a width override, that width, which sets the em width). A face
// without an OS/2 table uses its hhea ascent and descent and the width of
// "x". Underline and strikeout lie where the post and OS/2 tables put them.
//
// Bitmap faces are drawn at the strike closest to the request; their
// metrics are the strike's own, with one-pixel underline and strikeout
// lines: the underline on the second row below the baseline (within the
// descent), the strikeout at half the ascent.
#include <freetype/ftadvanc.h>
#include <freetype/tttables.h>

#include <algorithm>
#include <cstdlib>

#include "platform/font_internal.h"

namespace platform::font_detail {
namespace {
// Larger sizes are taken as this: glyphs are rendered whole.
constexpr int64_t kMaxPixels = 1024;
constexpr int kDefaultEm = 12;

int RoundDiv(int64_t a, int64_t b) { return b == 0 ? 0 : int(a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b)); }

int ClampPixels(int64_t pixels) { return int(std::clamp<int64_t>(pixels, 1, kMaxPixels)); }

struct KeyHash {
  size_t operator()(const RealFont::Key &k) const {
    size_t h = std::hash<std::string>()(k.file);
    for (int v : {k.index, k.emWidth, k.emHeight, int(k.bold) << 1 | int(k.italic)}) h = h * 31 + size_t(v);
    return h;
  }
};

// What a realised face is made from: the matched face, the height and
// width asked and the styles drawing adds. A request made before leads to
// the same face again without opening the file (each font of the start-up
// asks for a face that an earlier one opened).
struct RequestKey {
  std::string file;
  int index = 0;
  std::string family;
  int32_t height = 0, width = 0;
  bool bold = false, italic = false;
  bool operator==(const RequestKey &) const = default;
};

struct RequestKeyHash {
  size_t operator()(const RequestKey &k) const {
    size_t h = std::hash<std::string>()(k.file);
    for (int32_t v : {k.index, k.height, k.width, int32_t(k.bold) << 1 | int32_t(k.italic)}) h = h * 31 + size_t(v);
    return h;
  }
};

// The realised faces in use, so that fonts asking for the same share one.
struct RealFonts {
  std::mutex lock;
  std::unordered_map<RealFont::Key, std::weak_ptr<RealFont>, KeyHash> byKey;
  std::unordered_map<RequestKey, std::weak_ptr<RealFont>, RequestKeyHash> byRequest;
};

RealFonts &TheRealFonts() {
  static RealFonts *fonts = new RealFonts;  // never destroyed: fonts may outlive static destructors
  return *fonts;
}

// The em size a scalable face is realised at, before it is opened.
void ScalableEm(const LOGFONTA &request, int *emWidth, int *emHeight) {
  const int64_t height = request.lfHeight;
  *emHeight = ClampPixels(height < 0 ? -height : height > 0 ? height : kDefaultEm);
  *emWidth = request.lfWidth > 0 ? ClampPixels(request.lfWidth) : 0;
}
}  // namespace

std::shared_ptr<RealFont> RealFont::Open(const FaceMatch &match, const LOGFONTA &request) {
  RealFonts &fonts = TheRealFonts();
  RequestKey asked{match.face.file, match.face.index,    match.face.family,    request.lfHeight,
                   request.lfWidth, match.syntheticBold, match.syntheticItalic};
  {
    std::lock_guard<std::mutex> hold(fonts.lock);
    const auto known = fonts.byRequest.find(asked);
    if (known != fonts.byRequest.end())
      if (std::shared_ptr<RealFont> shared = known->second.lock()) return shared;
  }
  auto font = std::shared_ptr<RealFont>(new RealFont);
  if (!font->Load(match, request)) return nullptr;
  const Key key{match.face.file, match.face.index, font->emWidth_, font->emHeight_, font->bold_, font->italic_};
  std::lock_guard<std::mutex> hold(fonts.lock);
  std::weak_ptr<RealFont> &slot = fonts.byKey[key];
  if (std::shared_ptr<RealFont> shared = slot.lock()) {
    font = std::move(shared);
  } else {
    slot = font;
    std::erase_if(fonts.byKey, [](const auto &entry) { return entry.second.expired(); });
  }
  std::erase_if(fonts.byRequest, [](const auto &entry) { return entry.second.expired(); });
  fonts.byRequest[std::move(asked)] = font;
  return font;
}

RealFont::~RealFont() {
  if (!size_) return;
  std::lock_guard<std::mutex> hold(loaded_->Lock());
  FT_Done_Size(size_);
}

bool RealFont::Load(const FaceMatch &match, const LOGFONTA &request) {
  loaded_ = LoadedFace::Of(match.face.file, match.face.index);
  if (!loaded_) return false;
  face_ = loaded_->Face();
  // The metrics are read, and the size set, with this font's size active.
  std::lock_guard<std::mutex> hold(loaded_->Lock());
  if (FT_New_Size(face_, &size_) != 0) {
    size_ = nullptr;
    return false;
  }
  FT_Activate_Size(size_);
  family_ = match.face.family;
  bold_ = match.syntheticBold;
  italic_ = match.syntheticItalic;
  if (FT_IS_SCALABLE(face_)) {
    ReadScalableMetrics(request);
  } else {
    if (face_->num_fixed_sizes <= 0) return false;
    ReadBitmapMetrics(request);
  }
  if (bold_) {
    ++metrics_.tmAveCharWidth;
    ++metrics_.tmMaxCharWidth;
  }
  metrics_.tmDigitizedAspectX = metrics_.tmDigitizedAspectY = 96;
  metrics_.tmFirstChar = 0x20;
  metrics_.tmLastChar = 0xFF;
  metrics_.tmDefaultChar = 0x1F;
  metrics_.tmBreakChar = 0x20;
  if (!FT_IS_FIXED_WIDTH(face_)) metrics_.tmPitchAndFamily |= TMPF_FIXED_PITCH;
  return true;
}

void RealFont::ReadScalableMetrics(const LOGFONTA &request) {
  const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
  const auto *hhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
  if (os2 && os2->version == 0xFFFF) os2 = nullptr;
  const int64_t upm = std::max<int64_t>(face_->units_per_EM, 1);
  int64_t winAscent = os2 ? os2->usWinAscent : face_->ascender;
  int64_t winDescent = os2 ? os2->usWinDescent : -int64_t(face_->descender);
  if (winAscent + winDescent <= 0) winAscent = upm, winDescent = 0;
  const int64_t cell = winAscent + winDescent;

  int em = 0;
  ScalableEm(request, &emWidth_, &em);
  if (request.lfHeight > 0) {
    const int height = em;
    em = ClampPixels(RoundDiv(height * upm, cell));
    metrics_.tmAscent = RoundDiv(winAscent * height, cell);
    metrics_.tmDescent = height - metrics_.tmAscent;
  } else {
    metrics_.tmAscent = RoundDiv(winAscent * em, upm);
    metrics_.tmDescent = RoundDiv(winDescent * em, upm);
  }
  emHeight_ = em;
  metrics_.tmHeight = metrics_.tmAscent + metrics_.tmDescent;
  metrics_.tmInternalLeading = metrics_.tmHeight - em;
  if (hhea) {
    const int64_t gap = int64_t(hhea->Ascender) - hhea->Descender + hhea->Line_Gap - cell;
    metrics_.tmExternalLeading = std::max(0, RoundDiv(gap * em, upm));
  }

  int64_t average = os2 ? os2->xAvgCharWidth : 0;
  if (!os2) {
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face_, FT_Get_Char_Index(face_, 'x'), FT_LOAD_NO_SCALE, &advance) == 0) average = advance;
  }
  if (emWidth_ > 0 && average > 0) {
    metrics_.tmAveCharWidth = emWidth_;
    emWidth_ = ClampPixels(RoundDiv(int64_t(emWidth_) * upm, average));
  } else {
    emWidth_ = em;
    metrics_.tmAveCharWidth = RoundDiv(average * em, upm);
  }
  metrics_.tmMaxCharWidth = RoundDiv((int64_t(face_->bbox.xMax) - face_->bbox.xMin) * emWidth_, upm);
  metrics_.tmPitchAndFamily = TMPF_VECTOR | TMPF_TRUETYPE;
  FT_Set_Pixel_Sizes(face_, FT_UInt(emWidth_), FT_UInt(emHeight_));

  underline_.thickness = std::max(1, RoundDiv(int64_t(face_->underline_thickness) * em, upm));
  underline_.top = RoundDiv(-int64_t(face_->underline_position) * em, upm) - underline_.thickness / 2;
  if (os2) {
    strikeout_.thickness = std::max(1, RoundDiv(int64_t(os2->yStrikeoutSize) * em, upm));
    strikeout_.top = -RoundDiv(int64_t(os2->yStrikeoutPosition) * em, upm);
    signature_.fsUsb[0] = uint32_t(os2->ulUnicodeRange1);
    signature_.fsUsb[1] = uint32_t(os2->ulUnicodeRange2);
    signature_.fsUsb[2] = uint32_t(os2->ulUnicodeRange3);
    signature_.fsUsb[3] = uint32_t(os2->ulUnicodeRange4);
    if (os2->version >= 1) {
      signature_.fsCsb[0] = uint32_t(os2->ulCodePageRange1);
      signature_.fsCsb[1] = uint32_t(os2->ulCodePageRange2);
    }
  } else {
    strikeout_.top = -(metrics_.tmAscent / 2);
  }
  codePageBits_ = signature_.fsCsb[0] ? signature_.fsCsb[0] : CodePageBitOfCharset(ANSI_CHARSET);
}

void RealFont::ReadBitmapMetrics(const LOGFONTA &request) {
  // The strike whose height (positive request) or em height (negative)
  // is closest; the smaller one of two as close.
  const int64_t wanted = request.lfHeight == 0 ? kDefaultEm : std::abs(int64_t(request.lfHeight));
  int best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int i = 0; i < face_->num_fixed_sizes; ++i) {
    const FT_Bitmap_Size &size = face_->available_sizes[i];
    const int64_t have = request.lfHeight > 0 ? size.height : (size.y_ppem + 32) >> 6;
    const int64_t distance = std::abs(have - wanted);
    if (distance < bestDistance) best = i, bestDistance = distance;
  }
  FT_Select_Size(face_, best);
  const FT_Size_Metrics &m = face_->size->metrics;
  const FT_Bitmap_Size &strike = face_->available_sizes[best];
  emHeight_ = int((strike.y_ppem + 32) >> 6);
  emWidth_ = int((strike.x_ppem + 32) >> 6);
  metrics_.tmAscent = int((m.ascender + 32) >> 6);
  metrics_.tmDescent = int((-m.descender + 32) >> 6);
  metrics_.tmHeight = metrics_.tmAscent + metrics_.tmDescent;
  metrics_.tmInternalLeading = metrics_.tmHeight - emHeight_;
  metrics_.tmAveCharWidth = strike.width;
  metrics_.tmMaxCharWidth = int((m.max_advance + 32) >> 6);
  underline_ = {std::max(0, std::min(1, metrics_.tmDescent - 1)), 1};
  strikeout_ = {-(metrics_.tmAscent / 2), 1};
  codePageBits_ = CodePageBitOfCharset(ANSI_CHARSET);
  signature_.fsCsb[0] = codePageBits_;
}
}  // namespace platform::font_detail
