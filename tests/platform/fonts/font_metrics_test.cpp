// Text metrics of the scalable faces against what the faces' own tables
// say they must be (read here with FreeType), the faces requests come to,
// and the metrics of the hand-made bitmap face.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <freetype/tttables.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fonts.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/test_fonts.h"

namespace font_metrics_test {
using namespace platform;

// What a face file says of its vertical and horizontal metrics, in font
// units.
struct FaceTables {
  long unitsPerEm = 0;
  long winAscent = 0, winDescent = 0;
  long hheaAscender = 0, hheaDescender = 0, lineGap = 0;
  long averageWidth = 0;
  long boxWidth = 0;
  bool fixedWidth = false;
};

FaceTables ReadTables(const std::string &file) {
  FaceTables t;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0) << file;
  if (!face) return t;
  const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto *hhea = static_cast<const TT_HoriHeader *>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  EXPECT_TRUE(os2 && hhea) << file;
  if (os2 && hhea) {
    t.unitsPerEm = face->units_per_EM;
    t.winAscent = os2->usWinAscent;
    t.winDescent = os2->usWinDescent;
    t.hheaAscender = hhea->Ascender;
    t.hheaDescender = hhea->Descender;
    t.lineGap = hhea->Line_Gap;
    t.averageWidth = os2->xAvgCharWidth;
    t.boxWidth = face->bbox.xMax - face->bbox.xMin;
    t.fixedWidth = FT_IS_FIXED_WIDTH(face);
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return t;
}

long Scaled(long units, long pixels, long per) { return std::lround(double(units) * double(pixels) / double(per)); }

// The metrics a request of that height must have: a negative height is the
// em height, a positive one the cell height filled by the Windows ascent
// and descent; the external leading is the hhea line gap beyond them.
TEXTMETRICA Expected(const FaceTables &t, int height) {
  TEXTMETRICA m{};
  const long cell = t.winAscent + t.winDescent;
  long em = -height;
  if (height > 0) {
    em = Scaled(height, t.unitsPerEm, cell);
    m.tmAscent = int32_t(Scaled(t.winAscent, height, cell));
    m.tmDescent = height - m.tmAscent;
  } else {
    m.tmAscent = int32_t(Scaled(t.winAscent, em, t.unitsPerEm));
    m.tmDescent = int32_t(Scaled(t.winDescent, em, t.unitsPerEm));
  }
  m.tmHeight = m.tmAscent + m.tmDescent;
  m.tmInternalLeading = m.tmHeight - int32_t(em);
  const long gap = t.hheaAscender - t.hheaDescender + t.lineGap - cell;
  m.tmExternalLeading = int32_t(std::max(0L, Scaled(gap, em, t.unitsPerEm)));
  m.tmAveCharWidth = int32_t(Scaled(t.averageWidth, em, t.unitsPerEm));
  m.tmMaxCharWidth = int32_t(Scaled(t.boxWidth, em, t.unitsPerEm));
  return m;
}

class FontMetricsTest : public gdi_test_kit::GdiTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zrtest::PinTestFonts());
    GdiTest::SetUp();
    fonts_ = GdiLiveObjects(OBJ_FONT);
  }
  void TearDown() override {
    EXPECT_EQ(GdiLiveObjects(OBJ_FONT), fonts_) << "fonts left behind";
    GdiTest::TearDown();
  }

  // The metrics and face name of a request, read on a memory context.
  static bool Measure(const LOGFONTA &request, TEXTMETRICA *metrics, std::string *face) {
    const HDC dc = CreateCompatibleDC(0);
    const HFONT font = CreateFontIndirectA(&request);
    const HGDIOBJ previous = SelectObject(dc, font);
    char name[LF_FACESIZE] = {};
    const bool ok = font && previous && GetTextMetricsA(dc, metrics) && GetTextFaceA(dc, sizeof name, name) > 0;
    *face = name;
    SelectObject(dc, previous);
    DeleteObject(font);
    DeleteDC(dc);
    return ok;
  }

  static LOGFONTA Request(const char *face, int height, int weight = FW_NORMAL, bool italic = false) {
    LOGFONTA f{};
    f.lfHeight = height;
    f.lfWeight = weight;
    f.lfItalic = italic;
    f.lfCharSet = ANSI_CHARSET;
    f.lfOutPrecision = OUT_TT_PRECIS;
    std::strncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return f;
  }

 private:
  int fonts_ = 0;
};

// Every size from 8 to 24 pixels, as em height and as cell height, of the
// three Liberation families and of the styles a weight and italic choose.
TEST_F(FontMetricsTest, ScalableFacesFollowTheirOs2AndHheaTables) {
  const struct {
    const char *face;
    int weight;
    bool italic;
    const char *file;
  } faces[] = {
      {"Liberation Sans", FW_NORMAL, false, "LiberationSans-Regular.ttf"},
      {"Liberation Sans", FW_BOLD, false, "LiberationSans-Bold.ttf"},
      {"Liberation Serif", FW_NORMAL, false, "LiberationSerif-Regular.ttf"},
      {"Liberation Serif", FW_NORMAL, true, "LiberationSerif-Italic.ttf"},
      {"Liberation Mono", FW_NORMAL, false, "LiberationMono-Regular.ttf"},
      {"Liberation Mono", FW_BOLD, true, "LiberationMono-BoldItalic.ttf"},
  };
  for (const auto &f : faces) {
    const FaceTables tables = ReadTables(zrtest::TestFontFile(f.file));
    ASSERT_GT(tables.unitsPerEm, 0);
    const uint8_t pitch = TMPF_VECTOR | TMPF_TRUETYPE | (tables.fixedWidth ? 0 : TMPF_FIXED_PITCH);
    for (int size = 8; size <= 24; ++size) {
      for (int height : {-size, size}) {
        SCOPED_TRACE(testing::Message() << f.file << " at height " << height);
        TEXTMETRICA got{};
        std::string face;
        ASSERT_TRUE(Measure(Request(f.face, height, f.weight, f.italic), &got, &face));
        const TEXTMETRICA want = Expected(tables, height);
        EXPECT_EQ(face, f.face);
        EXPECT_EQ((std::tuple{got.tmHeight, got.tmAscent, got.tmDescent, got.tmInternalLeading, got.tmExternalLeading,
                              got.tmAveCharWidth, got.tmMaxCharWidth}),
                  (std::tuple{want.tmHeight, want.tmAscent, want.tmDescent, want.tmInternalLeading,
                              want.tmExternalLeading, want.tmAveCharWidth, want.tmMaxCharWidth}));
        if (height > 0) {
          EXPECT_EQ(got.tmHeight, height) << "a positive height is the cell height";
        }
        EXPECT_EQ(got.tmPitchAndFamily & 0x0F, pitch);
        EXPECT_EQ((std::tuple{got.tmWeight, got.tmItalic, got.tmCharSet}),
                  (std::tuple{f.weight, uint8_t(f.italic), ANSI_CHARSET}));
      }
    }
  }
}

// The names the engine and stored VIs use come to the faces the engine
// ships with, even where the system's own rules send them elsewhere; a
// face the set lacks comes to DejaVu Sans, one it has stays itself.
TEST_F(FontMetricsTest, FaceNamesComeToTheBoundFaces) {
  const struct {
    const char *request;
    const char *face;
  } cases[] = {
      {"Tahoma", "Liberation Sans"},
      {"MS Sans Serif", "Liberation Sans"},
      {"MS Shell Dlg", "Liberation Sans"},
      {"Helvetica", "Liberation Sans"},
      {"System", "Liberation Sans"},
      {"Small Fonts", "Liberation Sans"},
      {"Arial", "Liberation Sans"},
      {"arial", "Liberation Sans"},
      {"Times New Roman", "Liberation Serif"},
      {"Courier New", "Liberation Mono"},
      {"Courier", "Liberation Mono"},
      {"No Such Face", "DejaVu Sans"},
      {"", "DejaVu Sans"},
      {"DejaVu Serif", "DejaVu Serif"},
      {"DejaVu Sans Mono", "DejaVu Sans Mono"},
      {"zrtest", "ZrTest"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.request);
    TEXTMETRICA metrics{};
    std::string face;
    ASSERT_TRUE(Measure(Request(c.request, -12), &metrics, &face));
    EXPECT_EQ(face, c.face);
  }
}

// The hand-made face: one strike of a 10-pixel cell, ascent 8, descent 2,
// average width 5, glyphs at most 5 pixels wide (its bounding box),
// characters of different widths, not scalable; every height comes to
// that strike.
TEST_F(FontMetricsTest, TheBitmapFaceHasItsStrikesMetrics) {
  for (int height : {-10, 10, -7, 30, 0}) {
    SCOPED_TRACE(height);
    TEXTMETRICA m{};
    std::string face;
    ASSERT_TRUE(Measure(Request("ZrTest", height), &m, &face));
    EXPECT_EQ((std::tuple{m.tmHeight, m.tmAscent, m.tmDescent, m.tmInternalLeading, m.tmExternalLeading,
                          m.tmAveCharWidth, m.tmMaxCharWidth, m.tmPitchAndFamily & 0x0F}),
              (std::tuple{10, 8, 2, 0, 0, 5, 5, int(TMPF_FIXED_PITCH)}));
  }
}

// Widths of lines: each character's advance plus the character extra,
// the cell's height; A text in the font's code page, W text in UTF-16.
TEST_F(FontMetricsTest, ExtentsAddAdvancesAndTheCharacterExtra) {
  const HDC dc = CreateCompatibleDC(0);
  LOGFONTA plain = Request("ZrTest", 10);
  LOGFONTA bold = plain;
  bold.lfWeight = FW_BOLD;
  const HFONT plainFont = CreateFontIndirectA(&plain), boldFont = CreateFontIndirectA(&bold);
  const HGDIOBJ previous = SelectObject(dc, plainFont);
  const struct {
    const char *name;
    HFONT font;
    int extra;
    const char *text;  // A: the font's code page, 1252
    const char16_t *wide;
    int cx;
  } cases[] = {
      {"plain", plainFont, 0, "AiW", u"AiW", 14},
      {"one character", plainFont, 0, "l", u"l", 2},
      {"none", plainFont, 0, "", u"", 0},
      {"the euro sign", plainFont, 0, "B\x80", u"B\u20AC", 12},
      {"a space", plainFont, 0, "A A", u"A A", 16},
      {"extra 2", plainFont, 2, "AiW", u"AiW", 20},
      {"extra -1", plainFont, -1, "AiW", u"AiW", 11},
      {"drawn bold", boldFont, 0, "AiW", u"AiW", 17},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SelectObject(dc, c.font);
    SetTextCharacterExtra(dc, c.extra);
    EXPECT_EQ(GetTextCharacterExtra(dc), c.extra);
    SIZE a{-1, -1}, w{-1, -1};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, c.text, int(std::strlen(c.text)), &a));
    ASSERT_TRUE(GetTextExtentPoint32W(dc, c.wide, int(std::char_traits<char16_t>::length(c.wide)), &w));
    EXPECT_EQ((std::tuple{a.cx, a.cy}), (std::tuple{c.cx, 10}));
    EXPECT_EQ((std::tuple{w.cx, w.cy}), (std::tuple{c.cx, 10}));
  }
  SetTextCharacterExtra(dc, 0);
  SIZE size{};
  EXPECT_FALSE(GetTextExtentPoint32A(dc, "A", -1, &size)) << "a negative count";
  EXPECT_FALSE(GetTextExtentPoint32A(dc, nullptr, 1, &size)) << "no text";
  EXPECT_FALSE(GetTextExtentPoint32W(dc, u"A", (1 << 20) + 1, &size)) << "more than the limit";
  EXPECT_FALSE(GetTextExtentPoint32A(0, "A", 1, &size)) << "no context";
  EXPECT_TRUE(GetTextExtentPoint32A(dc, nullptr, 0, &size)) << "no text of no length";
  EXPECT_EQ(SetTextCharacterExtra(0, 1), int(0x80000000));
  SelectObject(dc, previous);
  DeleteObject(plainFont);
  DeleteObject(boldFont);
  DeleteDC(dc);
}

// The advance of each character as FreeType renders it, hinted for
// monochrome pixels at an em of `em` pixels, rounded to whole pixels.
std::vector<int> RenderedAdvances(const std::string &file, int em, const std::u16string &text) {
  std::vector<int> advances;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  EXPECT_EQ(FT_Init_FreeType(&library), 0);
  EXPECT_EQ(FT_New_Face(library, file.c_str(), 0, &face), 0) << file;
  if (face && FT_Set_Pixel_Sizes(face, FT_UInt(em), FT_UInt(em)) == 0)
    for (char16_t c : text) {
      const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(c));
      EXPECT_EQ(FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME), 0);
      advances.push_back(int((face->glyph->advance.x + 32) >> 6));
    }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return advances;
}

// Measuring needs no pixels, yet a width measured before a glyph is ever
// drawn is the advance it has once drawn: each printable ASCII character
// and some Latin, Greek and Cyrillic letters past 255 (kept apart from the
// first 256), alone, before and after the line is painted, at sizes where
// hinting moves advances off the scaled widths.
TEST_F(FontMetricsTest, WidthsMeasuredBeforeDrawingAreTheDrawnAdvances) {
  std::u16string printable;
  for (char16_t c = 0x20; c < 0x7F; ++c) printable += c;
  printable += u"\u0100\u0101\u0141\u0142\u0152\u0153\u0160\u017D";  // Latin
  printable += u"\u0391\u0394\u03A9\u03B1\u03C9\u0410\u0416\u042F\u0436";  // Greek, Cyrillic
  const struct {
    const char *face;
    int weight;
    const char *file;
  } faces[] = {
      {"Liberation Sans", FW_NORMAL, "LiberationSans-Regular.ttf"},
      {"Liberation Sans", FW_BOLD, "LiberationSans-Bold.ttf"},
      {"Liberation Mono", FW_NORMAL, "LiberationMono-Regular.ttf"},
  };
  for (const auto &f : faces) {
    for (int em = 8; em <= 16; ++em) {
      SCOPED_TRACE(testing::Message() << f.file << " at em " << em);
      const std::vector<int> want = RenderedAdvances(zrtest::TestFontFile(f.file), em, printable);
      ASSERT_EQ(want.size(), printable.size());
      const HDC dc = CreateCompatibleDC(0);
      const LOGFONTA request = Request(f.face, -em, f.weight);
      const HFONT font = CreateFontIndirectA(&request);
      const HGDIOBJ previous = SelectObject(dc, font);
      const auto widths = [&] {
        std::vector<int> got;
        for (const char16_t &c : printable) {
          SIZE size{-1, -1};
          EXPECT_TRUE(GetTextExtentPoint32W(dc, &c, 1, &size));
          got.push_back(size.cx);
        }
        return got;
      };
      EXPECT_EQ(widths(), want) << "measured first";
      ASSERT_TRUE(ExtTextOutW(dc, 0, 0, 0, nullptr, printable.data(), uint32_t(printable.size()), nullptr));
      EXPECT_EQ(widths(), want) << "measured once drawn";
      SelectObject(dc, previous);
      DeleteObject(font);
      DeleteDC(dc);
    }
  }
}

// Fonts of one face at several sizes share the face loaded from its file,
// each at its own size: measured and drawn in turn, character by
// character, each font keeps the advances of its own size and the metrics
// it had alone.
TEST_F(FontMetricsTest, SizesOfOneFaceUsedInTurnKeepTheirOwnAdvances) {
  std::string printable;
  for (char c = 0x20; c < 0x7F; ++c) printable += c;
  const std::string file = zrtest::TestFontFile("LiberationSans-Regular.ttf");
  const int ems[] = {9, 13, 16};
  std::vector<std::vector<int>> want;
  std::vector<TEXTMETRICA> alone;
  for (int em : ems) {
    want.push_back(RenderedAdvances(file, em, std::u16string(printable.begin(), printable.end())));
    ASSERT_EQ(want.back().size(), printable.size());
    TEXTMETRICA metrics{};
    std::string face;
    ASSERT_TRUE(Measure(Request("Liberation Sans", -em), &metrics, &face));
    alone.push_back(metrics);
  }
  HDC dcs[3];
  HFONT fonts[3];
  HGDIOBJ previous[3];
  for (int i = 0; i < 3; ++i) {
    dcs[i] = CreateCompatibleDC(0);
    const LOGFONTA request = Request("Liberation Sans", -ems[i]);
    fonts[i] = CreateFontIndirectA(&request);
    previous[i] = SelectObject(dcs[i], fonts[i]);
  }
  std::vector<std::vector<int>> got(3);
  for (size_t c = 0; c < printable.size(); ++c)
    for (int i = 0; i < 3; ++i) {
      SIZE size{-1, -1};
      // Odd characters are drawn first (their glyphs rendered), even ones
      // only measured.
      if (c % 2) {
        EXPECT_TRUE(ExtTextOutA(dcs[i], 0, 0, 0, nullptr, &printable[c], 1, nullptr));
      }
      EXPECT_TRUE(GetTextExtentPoint32A(dcs[i], &printable[c], 1, &size));
      got[i].push_back(size.cx);
    }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "em " << ems[i]);
    EXPECT_EQ(got[i], want[i]);
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(dcs[i], &metrics));
    const auto fields = [](const TEXTMETRICA &m) {
      return std::make_tuple(m.tmHeight, m.tmAscent, m.tmDescent, m.tmInternalLeading, m.tmExternalLeading,
                             m.tmAveCharWidth, m.tmMaxCharWidth);
    };
    EXPECT_EQ(fields(metrics), fields(alone[i]));
    SelectObject(dcs[i], previous[i]);
    DeleteObject(fonts[i]);
    DeleteDC(dcs[i]);
  }
}

// GetTextFaceA copies what fits, with a NUL, and tells the size the name
// needs when given no buffer; GetObject gives the font's description back.
TEST_F(FontMetricsTest, FaceNamesAndDescriptionsAreCopiedAsTheyFit) {
  const HDC dc = CreateCompatibleDC(0);
  const LOGFONTA request = Request("Arial", -13, FW_BOLD, true);
  const HFONT font = CreateFontIndirectA(&request);
  const HGDIOBJ previous = SelectObject(dc, font);
  EXPECT_EQ(GetTextFaceA(dc, 0, nullptr), 16) << "\"Liberation Sans\" and its NUL";
  char name[8];
  std::memset(name, 'x', sizeof name);
  EXPECT_EQ(GetTextFaceA(dc, sizeof name, name), 8);
  EXPECT_STREQ(name, "Liberat");
  EXPECT_EQ(GetTextFaceA(0, sizeof name, name), 0);
  LOGFONTA back{};
  EXPECT_EQ(GetObject(font, sizeof back, &back), int(sizeof back));
  EXPECT_EQ(std::memcmp(&back, &request, sizeof back), 0);
  EXPECT_EQ(GetObject(font, sizeof back - 1, &back), 0) << "too small";
  EXPECT_EQ(GetObjectType(font), OBJ_FONT);
  EXPECT_EQ(CreateFontIndirectA(nullptr), 0u);
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
}

// Each CreateFontIndirectA makes a font, counted; selecting and measuring
// make none.
TEST_F(FontMetricsTest, TheFontsMadeAreCounted) {
  const uint64_t before = GdiFontsMade();
  const LOGFONTA request = Request("ZrTest", 10);
  const HFONT a = CreateFontIndirectA(&request), b = CreateFontIndirectA(&request);
  const HDC dc = CreateCompatibleDC(0);
  SelectObject(dc, a);
  TEXTMETRICA m{};
  EXPECT_TRUE(GetTextMetricsA(dc, &m));
  EXPECT_EQ(GdiFontsMade(), before + 2);
  EXPECT_NE(a, b);
  EXPECT_FALSE(DeleteObject(a)) << "a selected font stays";
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
}
// SaveDC keeps the font and the character extra, and holds the font until
// the state is restored.
TEST_F(FontMetricsTest, SaveAndRestoreKeepTheFontAndTheCharacterExtra) {
  const HDC dc = CreateCompatibleDC(0);
  const LOGFONTA request = Request("ZrTest", 10);
  const HFONT font = CreateFontIndirectA(&request);
  SelectObject(dc, font);
  SetTextCharacterExtra(dc, 3);
  const int saved = SaveDC(dc);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SetTextCharacterExtra(dc, 0);
  EXPECT_FALSE(DeleteObject(font)) << "the saved state holds it";
  ASSERT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);
  EXPECT_EQ(GetTextCharacterExtra(dc), 3);
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "Ai", 2, &size));
  EXPECT_EQ(size.cx, 6 + 3 + 2 + 3);
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(DeleteObject(font));
  DeleteDC(dc);
}
}  // namespace font_metrics_test
