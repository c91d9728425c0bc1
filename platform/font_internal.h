// What the files of the font layer share: the font set (fontconfig), faces
// realised at a size (FreeType) with their metrics and glyph cache, the
// code pages of character sets, and the font objects of the drawing layer.
//
// A logical font is matched to an installed face once, when it is made;
// the face is then realised at the font's pixel size. Fonts whose requests
// lead to the same face, size and synthetic styles share one realised face
// and so one glyph cache.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/fonts.h"
#include "platform/gdi/gdi_internal.h"

namespace platform::font_detail {

// ---- The font set ----------------------------------------------------------

// An installed face: its file and index in it, and how fontconfig names it.
struct FaceFile {
  std::string file;
  int index = 0;
  std::string family;
  std::string style;  // "Regular", "Bold Italic", ...
  int weight = FW_NORMAL;
  bool italic = false;
  bool scalable = true;
  int pixelSize = 0;  // bitmap faces: the size of the strike
};

// The face a request gives: the installed face closest to it, and the
// styles the face lacks, which are made by drawing.
struct FaceMatch {
  FaceFile face;
  bool syntheticBold = false;
  bool syntheticItalic = false;
};

// Matches a request (face name, weight, italic, pixel size); false when the
// font set has no face at all.
bool MatchFace(const LOGFONTA &request, int pixelSize, FaceMatch *match);
// Every installed face (each style and, for bitmap faces, each size),
// sorted by family, then weight, italic and size; with a family, only the
// faces of that family (ignoring case).
std::vector<FaceFile> ListFaces(const char *family = nullptr);

// ---- Code pages
// --------------------------------------------------------------

// The code page of a character set's text (DEFAULT_CHARSET: the engine's
// active one); 0 for a set this layer does not know.
uint32_t CodePageOfCharset(uint8_t charset);
// The character set of a code page, or DEFAULT_CHARSET when none.
uint8_t CharsetOfCodePage(uint32_t codePage);
// The engine's active code page (1252 unless another is selected).
uint32_t ActiveCodePage();
// The OS/2 code-page bit of a character set (fsCsb[0]); 0 when none.
uint32_t CodePageBitOfCharset(uint8_t charset);
// The script name of a character set ("Western", "Cyrillic", ...).
const char *ScriptOfCharset(uint8_t charset);
// The character sets whose OS/2 code-page bits (fsCsb[0]) are set.
std::vector<uint8_t> CharsetsOfBits(uint32_t bits);

// Text as characters: bytes of a code page (a character its page lacks
// stays its byte value), or UTF-16 (a lone surrogate becomes U+FFFD).
void DecodeCodePage(uint32_t codePage, const char *text, size_t count, std::u32string *out);
void DecodeUtf16(const char16_t *text, size_t count, std::u32string *out);
void DecodeUtf8(const std::string &text, std::u32string *out);

// ---- FreeType
// ----------------------------------------------------------------

// The one FreeType library; faces are opened and closed under its lock.
FT_Library Library();
std::mutex &LibraryLock();

// A face loaded from a font file, shared by the realised faces of every
// size made from it while any holds it, so that a file is opened and its
// tables read once. FreeType's face is one object: a realised face uses it
// under its lock, with its own size made active.
class LoadedFace {
 public:
  // The face at index in the file; null when FreeType cannot load it.
  static std::shared_ptr<LoadedFace> Of(const std::string &file, int index);
  ~LoadedFace();
  LoadedFace(const LoadedFace &) = delete;
  LoadedFace &operator=(const LoadedFace &) = delete;

  FT_Face Face() const { return face_; }
  std::mutex &Lock() { return lock_; }

 private:
  LoadedFace() = default;
  FT_Face face_ = nullptr;
  std::mutex lock_;
};

// ---- Realised faces
// ------------------------------------------------------------

// A glyph as it is drawn: runs of set pixels, row by row, relative to the
// pen position on the baseline (y grows downwards, so rows above the
// baseline are negative).
struct GlyphSpan {
  int16_t y, x0, x1;  // the pixels x0 <= x < x1 of row y
};
struct Glyph {
  int advance = 0;
  int left = 0, top = 0, right = 0, bottom = 0;  // box of the spans
  std::vector<GlyphSpan> spans;
};

// A horizontal line of a font's underline or strikeout, in rows relative
// to the baseline.
struct TextLine {
  int top = 0;
  int thickness = 1;
};

// A face at a pixel size with the styles drawing adds; shared by the fonts
// that ask for the same.
class RealFont {
 public:
  struct Key {
    std::string file;
    int index = 0;
    int emWidth = 0, emHeight = 0;  // pixels; bitmap faces: the strike's
    bool bold = false, italic = false;
    bool operator==(const Key &) const = default;
  };

  // Opens the face; null when FreeType cannot load it.
  static std::shared_ptr<RealFont> Open(const FaceMatch &match, const LOGFONTA &request);
  ~RealFont();

  const TEXTMETRICA &Metrics() const { return metrics_; }  // weight, styles and set aside
  const std::string &Family() const { return family_; }
  TextLine Underline() const { return underline_; }
  TextLine Strikeout() const { return strikeout_; }
  uint32_t CodePageBits() const { return codePageBits_; }  // OS/2 fsCsb[0]
  const FONTSIGNATURE &Signature() const { return signature_; }

  // The font's glyphs held for the drawing of a line: the cache's lock is
  // taken once, and a glyph looked up stays valid while the hold lasts (the
  // cache drops glyphs only under its lock). A glyph is rendered the first
  // time it is asked for.
  class Held {
   public:
    explicit Held(RealFont &font) : font_(font), hold_(font.lock_) {}
    const Glyph &Of(char32_t code) { return font_.GlyphOf(code); }
    RealFont &Font() const { return font_; }

   private:
    RealFont &font_;
    std::lock_guard<std::mutex> hold_;
  };

  // Calls use(index, advance) for each character, under the cache's lock.
  // Measuring needs no pixels: a character whose glyph was not rendered
  // yet has its hinted outline loaded for its advance alone.
  template <typename Use>
  void ForEachAdvance(const char32_t *codes, size_t count, Use use) {
    std::lock_guard<std::mutex> hold(lock_);
    for (size_t i = 0; i < count; ++i) use(i, AdvanceOf(codes[i]));
  }

 private:
  RealFont() = default;
  bool Load(const FaceMatch &match, const LOGFONTA &request);
  void ReadScalableMetrics(const LOGFONTA &request);
  void ReadBitmapMetrics(const LOGFONTA &request);
  const Glyph &GlyphOf(char32_t code);  // under lock_
  int AdvanceOf(char32_t code);         // under lock_
  int LoadAdvance(char32_t code);       // under lock_; takes the face's lock
  bool LoadGlyph(char32_t code, bool render);  // under the face's lock
  int AdvanceOfLoaded() const;                 // of the glyph just loaded, with the styles drawing adds
  void Render(char32_t code, Glyph *glyph);

  std::shared_ptr<LoadedFace> loaded_;
  FT_Face face_ = nullptr;  // loaded_'s: its tables, and its glyph slot under its lock
  FT_Size size_ = nullptr;  // this font's size of the face
  int emWidth_ = 0, emHeight_ = 0;
  bool bold_ = false, italic_ = false;
  std::string family_;
  TEXTMETRICA metrics_{};
  TextLine underline_, strikeout_;
  uint32_t codePageBits_ = 0;
  FONTSIGNATURE signature_{};

  std::mutex lock_;
  // Characters below 256, once `haveLatin_` says so; made with the first
  // of them drawn, so that a font only measured never writes its 8 KB.
  std::unique_ptr<Glyph[]> latin_;
  bool haveLatin_[256] = {};
  int latinAdvance_[256] = {};  // once `haveLatinAdvance_` says so (or the glyph is rendered)
  bool haveLatinAdvance_[256] = {};
  std::unordered_map<char32_t, Glyph> others_;
  // Advances of characters from 256 on that were measured, not rendered.
  std::unordered_map<char32_t, int> otherAdvances_;
};

// ---- Font objects
// ----------------------------------------------------------------

struct Font : gdi_detail::GdiObject {
  static constexpr gdi_detail::GdiType kType = gdi_detail::GdiType::kFont;
  Font() : GdiObject(kType) {}
  LOGFONTA logical{};
  uint8_t charset = ANSI_CHARSET;  // as realised: DEFAULT_CHARSET resolved
  uint32_t codePage = 1252;        // of the A calls' text
  std::shared_ptr<RealFont> real;
};

// The system's description of a font: the face, height and weight, in the
// character set of the engine's code page.
LOGFONTA DescribeFont(const char *face, int32_t height, int32_t weight);
// A font object of the description; null when no face can be loaded.
std::unique_ptr<Font> MakeFont(const LOGFONTA &request);
// The font a context draws with: the selected one, else the stock
// SYSTEM_FONT; null when none can be had.
Font *FontOf(const gdi_detail::Dc &dc);

// Text of more units than this is refused by measuring and drawing.
constexpr int64_t kMaxTextUnits = int64_t(1) << 20;
template <typename Unit>
bool TextFits(const Unit *text, int64_t count) {
  return count >= 0 && count <= kMaxTextUnits && (count == 0 || text);
}

// ---- Drawing
// -----------------------------------------------------------------------

// A line of text laid out: characters, the pen position of each relative
// to the first, their glyphs and the box of the glyphs' pixels.
struct TextLayout {
  std::u32string codes;
  std::vector<int> positions;  // codes.size() + 1: the last is the width
  // Valid only while the font's glyphs are held (RealFont::Held) for the
  // line being drawn; empty after LayOut.
  std::vector<const Glyph *> glyphs;
  // The box of the glyphs' pixels, relative to the pen's start on the
  // baseline; empty (left >= right) when none.
  RECT ink{0, 0, 0, 0};
};
// Lays out the characters the layout holds with the held font's glyphs
// (their advances, or `dx`), adding `extra` after each: positions, glyphs
// and ink box, in one walk over the characters. The layout's buffers reuse
// their room.
void LayOutHeld(RealFont::Held &glyphs, const int *dx, int extra, TextLayout *layout);
// The same for characters given, holding the font's glyphs for the call
// alone (the layout keeps positions and ink box, not glyphs).
void LayOut(RealFont &font, std::u32string codes, const int *dx, int extra, TextLayout *layout);
// The width of the characters laid out with the font's advances, adding
// `extra` after each: the last position LayOut gives.
int WidthOf(RealFont &font, const std::u32string &codes, int extra);
// The calling thread's layout for drawing and measuring a line: its
// buffers keep their room from call to call, so that drawing short text
// allocates nothing. Drawing and measuring use it for one call at a time
// and call nothing that uses it again.
TextLayout &ThreadLayout();

// Paints a line laid out by LayOutHeld under the same hold, whose cell's
// top-left corner is at `at` (surface coordinates), through `clip`, in the
// pixel value: glyphs, and underline and strikeout when asked. Notes what
// it drew on the surface.
struct LineStyle {
  bool underline = false;
  bool strikeout = false;
};
void PaintText(gdi_detail::Surface &surface, const gdi_detail::Region &clip, POINT at, RealFont::Held &glyphs,
               const TextLayout &layout, LineStyle style, uint32_t pixel);
// The box of the pixels PaintText paints for the line, before any clip;
// empty (left >= right) when none.
RECT InkBox(RealFont &font, POINT at, const TextLayout &layout, LineStyle style);

// Paints a window's title (UTF-8) in the system look's caption font: from
// the left of the area (surface coordinates), centred in its height, cut
// off at its right, through `clip`.
void PaintCaptionText(gdi_detail::Surface &surface, const gdi_detail::Region &clip, const RECT &area,
                      const std::string &title, uint32_t pixel);
}  // namespace platform::font_detail
