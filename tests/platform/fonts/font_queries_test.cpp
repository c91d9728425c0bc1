// What callers ask of the font set without drawing: the installed faces,
// character sets and code pages, the stock fonts and the system's fonts.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <freetype/tttables.h>
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/fonts.h"
#include "platform/locale/codepage.h"
#include "platform/system/system_look.h"
#include "tests/platform/gdi/gdi_test_kit.h"
#include "tests/support/test_fonts.h"

namespace font_queries_test {
using namespace platform;

// One callback call, copied out of the structures it was handed so that whole lists can be
// compared after the enumeration. The two collectors leave different blanks: CollectFont leaves
// script empty and CollectFamily leaves height 0, so expected rows must carry the same blanks.
struct Seen {
  std::string face;
  int32_t height, weight;
  bool italic;
  uint8_t charset;
  uint32_t type;
  std::string script;
  // Compares member by member, so one differing field makes the row, and the vector holding it,
  // unequal. Order in the vectors counts too.
  bool operator==(const Seen &) const = default;
};

struct Collector {
  std::vector<Seen> seen;
  // Far more calls than a font list makes, so by default a collector runs to the end. A test sets
  // it to 1 to stop at the first call.
  int stopAfter = 1 << 30;
};

int CollectFont(const LOGFONTA *f, const TEXTMETRICA *m, uint32_t type, LPARAM context) {
  auto *c = reinterpret_cast<Collector *>(context);
  // The description carries the cell height as a positive number, not a negative em height, so it
  // must equal the height in the metrics.
  EXPECT_EQ(m->tmHeight, f->lfHeight);
  c->seen.push_back({f->lfFaceName, f->lfHeight, f->lfWeight, f->lfItalic != 0, f->lfCharSet, type, ""});
  // The count already includes this call. With stopAfter 1 the first call compares 1 < 1 and
  // returns 0, which ends the enumeration; otherwise it returns 1 to go on.
  return int(c->seen.size()) < c->stopAfter ? 1 : 0;
}

int CollectFamily(const ENUMLOGFONTEXA *f, const NEWTEXTMETRICEXA *m, uint32_t type, LPARAM context) {
  auto *c = reinterpret_cast<Collector *>(context);
  const LOGFONTA &l = f->elfLogFont;
  EXPECT_EQ(m->ntmTm.tm.tmCharSet, l.lfCharSet);
  // An equality, not a test of one bit, so this collector suits only enumerations that give
  // regular faces. A call for a bold or italic style would fail here.
  EXPECT_EQ(m->ntmTm.ntmFlags, NTM_REGULAR);
  // The height is recorded as 0 because these tests compare faces, sets and scripts, not sizes.
  c->seen.push_back({l.lfFaceName, 0, l.lfWeight, l.lfItalic != 0, l.lfCharSet, type, f->elfScript});
  return int(c->seen.size()) < c->stopAfter ? 1 : 0;
}

// The OS/2 code-page bits of a face file.
uint32_t CodePageBits(const std::string &file) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  uint32_t bits = 0;
  // The face is opened only if the library started. On failure bits stays 0, which the caller
  // catches by asserting bit 0.
  if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.c_str(), 0, &face) == 0) {
    // The table belongs to the face, so it has to be read before FT_Done_Face. The result is null
    // for a face that has no such table.
    const auto *os2 = static_cast<const TT_OS2 *>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2) bits = uint32_t(os2->ulCodePageRange1);
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return bits;
}

class FontQueriesTest : public gdi_test_kit::GdiTest {
 protected:
  void SetUp() override {
    // The fonts are pinned before the base set-up and before a context exists. ASSERT_TRUE returns
    // from SetUp on failure, and the test body is then not run.
    ASSERT_TRUE(zrtest::PinTestFonts());
    GdiTest::SetUp();
    dc_ = CreateCompatibleDC(0);
  }
  void TearDown() override {
    DeleteDC(dc_);
    // Done here rather than at the end of the test that sets a look, because TearDown also runs
    // when an ASSERT in that test returns early.
    SystemLookSetFixture(nullptr);
    GdiTest::TearDown();
  }
  // Made anew for each test and deleted in TearDown. Tests that select a font into it put the
  // previous one back before they delete theirs.
  HDC dc_ = 0;
};

// One call a family, in its regular style, sorted by name; the styles of a
// family when it is named; the strike of a bitmap face.
TEST_F(FontQueriesTest, EnumFontsListsFamiliesThenStyles) {
  Collector all;
  // With no face named, each family gives one call. The result is what the last callback returned,
  // here 1.
  EXPECT_EQ(EnumFontsA(dc_, nullptr, CollectFont, LPARAM(&all)), 1);
  std::vector<std::tuple<std::string, int32_t, bool, uint32_t>> families;
  // The height is left out of this comparison; only the bitmap face below has its height checked.
  for (const Seen &s : all.seen) families.emplace_back(s.face, s.weight, s.italic, s.type);
  const std::vector<std::tuple<std::string, int32_t, bool, uint32_t>> expected{
      {"DejaVu Sans", FW_NORMAL, false, TRUETYPE_FONTTYPE},
      {"DejaVu Sans Mono", FW_NORMAL, false, TRUETYPE_FONTTYPE},
      {"DejaVu Serif", FW_NORMAL, false, TRUETYPE_FONTTYPE},
      {"Liberation Mono", FW_NORMAL, false, TRUETYPE_FONTTYPE},
      {"Liberation Sans", FW_NORMAL, false, TRUETYPE_FONTTYPE},
      {"Liberation Serif", FW_NORMAL, false, TRUETYPE_FONTTYPE},
      {"ZrTest", FW_NORMAL, false, RASTER_FONTTYPE},
      {"ZrTestTall", FW_NORMAL, false, RASTER_FONTTYPE},
  };
  EXPECT_EQ(families, expected);

  Collector styles;
  // The name is given in lower case to show that case does not matter. The styles come by weight,
  // upright before italic.
  EXPECT_EQ(EnumFontsA(dc_, "liberation sans", CollectFont, LPARAM(&styles)), 1);
  std::vector<std::tuple<int32_t, bool>> weights;
  for (const Seen &s : styles.seen) weights.emplace_back(s.weight, s.italic);
  EXPECT_EQ(weights, (std::vector<std::tuple<int32_t, bool>>{
                         {FW_NORMAL, false}, {FW_NORMAL, true}, {FW_BOLD, false}, {FW_BOLD, true}}));

  Collector bitmap;
  EnumFontsA(dc_, "ZrTest", CollectFont, LPARAM(&bitmap));
  // Compares every field, so the height of 10 is the strike's own and not a scaled one.
  EXPECT_EQ(bitmap.seen, (std::vector<Seen>{{"ZrTest", 10, FW_NORMAL, false, ANSI_CHARSET, RASTER_FONTTYPE, ""}}));

  Collector none, first;
  // The first call returns 0, so the enumeration ends with one entry seen and 0 as its result. A
  // face not found, a null context and a null callback give the same 0.
  first.stopAfter = 1;
  EXPECT_EQ(EnumFontsA(dc_, "No Such Face", CollectFont, LPARAM(&none)), 0);
  EXPECT_TRUE(none.seen.empty()) << "bindings choose faces to draw with; they list nothing";
  EXPECT_EQ(EnumFontsA(dc_, nullptr, CollectFont, LPARAM(&first)), 0) << "the callback stopped it";
  EXPECT_EQ(first.seen.size(), 1u);
  EXPECT_EQ(EnumFontsA(0, nullptr, CollectFont, LPARAM(&none)), 0);
  EXPECT_EQ(EnumFontsA(dc_, nullptr, nullptr, 0), 0);
}

// A face once for each character set its OS/2 table covers, with the
// set's script; a filter of one set, and of a face, narrows it.
TEST_F(FontQueriesTest, EnumFontFamiliesExListsEachFaceInEachOfItsSets) {
  // Code-page bits of the OS/2 table and the sets they stand for.
  const struct {
    uint32_t bit;
    uint8_t charset;
    const char *script;
  } sets[] = {
      {1u << 0, ANSI_CHARSET, "Western"},          {1u << 1, EASTEUROPE_CHARSET, "Central European"},
      {1u << 2, RUSSIAN_CHARSET, "Cyrillic"},      {1u << 3, GREEK_CHARSET, "Greek"},
      {1u << 4, TURKISH_CHARSET, "Turkish"},       {1u << 5, HEBREW_CHARSET, "Hebrew"},
      {1u << 6, ARABIC_CHARSET, "Arabic"},         {1u << 7, BALTIC_CHARSET, "Baltic"},
      {1u << 8, VIETNAMESE_CHARSET, "Vietnamese"},
  };
  // The expected rows are worked out from the font file itself, so they follow whatever sets it
  // covers. Bits 0 and 2 alone, for example, would give a Western row and then a Cyrillic one.
  const uint32_t bits = CodePageBits(zrtest::TestFontFile("LiberationSans-Regular.ttf"));
  // Also stops the test if the file could not be read: bits would be 0 and the expected list
  // empty.
  ASSERT_TRUE(bits & 1) << "the face covers code page 1252";
  std::vector<Seen> expected;
  // Rows are added in table order, lowest bit first, and the enumeration must give them in that
  // order.
  for (const auto &s : sets)
    if (bits & s.bit)
      expected.push_back({"Liberation Sans", 0, FW_NORMAL, false, s.charset, TRUETYPE_FONTTYPE, s.script});

  LOGFONTA filter{};
  // Must be set by hand: the zeroed filter holds 0, which is ANSI_CHARSET and would ask for that
  // one set instead of all of them.
  filter.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(filter.lfFaceName, "Liberation Sans");
  Collector sans;
  EXPECT_EQ(EnumFontFamiliesExA(dc_, &filter, CollectFamily, LPARAM(&sans), 0), 1);
  EXPECT_EQ(sans.seen, expected);

  filter.lfCharSet = RUSSIAN_CHARSET;
  Collector cyrillic;
  EnumFontFamiliesExA(dc_, &filter, CollectFamily, LPARAM(&cyrillic), 0);
  EXPECT_EQ(
      cyrillic.seen,
      (std::vector<Seen>{{"Liberation Sans", 0, FW_NORMAL, false, RUSSIAN_CHARSET, TRUETYPE_FONTTYPE, "Cyrillic"}}));

  std::strcpy(filter.lfFaceName, "ZrTest");
  filter.lfCharSet = DEFAULT_CHARSET;
  Collector bitmap;
  EnumFontFamiliesExA(dc_, &filter, CollectFamily, LPARAM(&bitmap), 0);
  EXPECT_EQ(bitmap.seen,
            (std::vector<Seen>{{"ZrTest", 0, FW_NORMAL, false, ANSI_CHARSET, RASTER_FONTTYPE, "Western"}}));

  // An empty name, with the default set still in the filter, asks for all faces in all their sets.
  filter.lfFaceName[0] = '\0';
  Collector all;
  EnumFontFamiliesExA(dc_, &filter, CollectFamily, LPARAM(&all), 0);
  // A set of names, because a face that covers several character sets is listed once for each. The
  // 8 names left match the eight families of the plain enumeration.
  std::set<std::string> faces;
  for (const Seen &s : all.seen) faces.insert(s.face);
  EXPECT_EQ(faces.size(), 8u) << "every family";

  Collector none;
  EXPECT_EQ(EnumFontFamiliesExA(dc_, &filter, CollectFamily, LPARAM(&none), 1), 0) << "flags must be 0";
  EXPECT_EQ(EnumFontFamiliesExA(dc_, nullptr, CollectFamily, LPARAM(&none), 0), 0);
  EXPECT_TRUE(none.seen.empty());
}

TEST_F(FontQueriesTest, TranslateCharsetInfoMapsSetsAndCodePages) {
  const struct {
    uint32_t source, flags;
    bool ok;
    uint32_t charset, codePage, bit;
  } cases[] = {
      {1252, TCI_SRCCODEPAGE, true, ANSI_CHARSET, 1252, 1u << 0},
      {1251, TCI_SRCCODEPAGE, true, RUSSIAN_CHARSET, 1251, 1u << 2},
      {1250, TCI_SRCCODEPAGE, true, EASTEUROPE_CHARSET, 1250, 1u << 1},
      {932, TCI_SRCCODEPAGE, true, SHIFTJIS_CHARSET, 932, 1u << 17},
      {950, TCI_SRCCODEPAGE, true, CHINESEBIG5_CHARSET, 950, 1u << 20},
      {874, TCI_SRCCODEPAGE, true, THAI_CHARSET, 874, 1u << 16},
      {GREEK_CHARSET, TCI_SRCCHARSET, true, GREEK_CHARSET, 1253, 1u << 3},
      {HANGUL_CHARSET, TCI_SRCCHARSET, true, HANGUL_CHARSET, 949, 1u << 19},
      {ANSI_CHARSET, TCI_SRCCHARSET, true, ANSI_CHARSET, 1252, 1u << 0},
      {DEFAULT_CHARSET, TCI_SRCCHARSET, false, 0, 0, 0},
      {437, TCI_SRCCODEPAGE, false, 0, 0, 0},
      {0x1FF, TCI_SRCCHARSET, false, 0, 0, 0},
      {1252, 3, false, 0, 0, 0},
  };
  // Failing rows carry zeros that are not compared. The source 0x1FF does not fit in a byte and
  // must be refused, not cut down to 0xFF.
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " / " << c.flags);
    CHARSETINFO info{};
    ASSERT_EQ(TranslateCharsetInfo(c.source, &info, c.flags), c.ok);
    if (c.ok) {
      // All three outputs are checked whichever way the question was put: code page 932 gives
      // SHIFTJIS_CHARSET, 932 and bit 17.
      EXPECT_EQ((std::tuple{info.ciCharset, info.ciACP, info.fs.fsCsb[0]}), (std::tuple{c.charset, c.codePage, c.bit}));
    }
  }
  EXPECT_FALSE(TranslateCharsetInfo(1252, nullptr, TCI_SRCCODEPAGE));
}

// The stock fonts: their descriptions, the faces they come to, never
// deleted; a fresh context starts with the system font.
TEST_F(FontQueriesTest, StockFontsAreDescribedAndKept) {
  // The face is the name in the font's description; installed is the face actually drawn with once
  // the font is selected.
  const struct {
    int which;
    const char *face;
    int32_t height, weight;
    const char *installed;
  } cases[] = {
      {ANSI_VAR_FONT, "MS Sans Serif", -11, FW_NORMAL, "Liberation Sans"},
      {ANSI_FIXED_FONT, "Courier New", -13, FW_NORMAL, "Liberation Mono"},
      {SYSTEM_FONT, "System", 16, FW_BOLD, "Liberation Sans"},
      {DEFAULT_GUI_FONT, "MS Shell Dlg", -11, FW_NORMAL, "Liberation Sans"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.face);
    const HGDIOBJ font = GetStockObject(c.which);
    ASSERT_EQ(GetObjectType(font), OBJ_FONT);
    // Asking twice gives the same handle, not a new font.
    EXPECT_EQ(GetStockObject(c.which), font);
    LOGFONTA l{};
    ASSERT_EQ(GetObject(font, sizeof l, &l), int(sizeof l));
    EXPECT_EQ((std::tuple{std::string(l.lfFaceName), l.lfHeight, l.lfWeight, l.lfCharSet}),
              (std::tuple{std::string(c.face), c.height, c.weight, ANSI_CHARSET}));
    // The deletion is refused, and the font is then selected and used below to show that it
    // survived.
    EXPECT_FALSE(DeleteObject(font));
    const HGDIOBJ previous = SelectObject(dc_, font);
    char name[LF_FACESIZE];
    GetTextFaceA(dc_, sizeof name, name);
    EXPECT_STREQ(name, c.installed);
    SelectObject(dc_, previous);
  }
  // A new context is needed here, since other fonts have been selected into dc_.
  const HDC fresh = CreateCompatibleDC(0);
  EXPECT_EQ(GetCurrentObject(fresh, OBJ_FONT), GetStockObject(SYSTEM_FONT));
  TEXTMETRICA m{};
  ASSERT_TRUE(GetTextMetricsA(fresh, &m));
  // The system font asks for a positive height, 16, which is a cell height, so tmHeight must be
  // exactly 16.
  EXPECT_EQ((std::tuple{m.tmHeight, m.tmWeight}), (std::tuple{16, FW_BOLD}));
  const HGDIOBJ first = SelectObject(fresh, GetStockObject(ANSI_VAR_FONT));
  EXPECT_EQ(first, GetStockObject(SYSTEM_FONT)) << "what the context had";
  DeleteDC(fresh);
}

// The icon-title and non-client fonts are "Tahoma" at -11; the caption
// font is the look's. Sizes must match exactly.
TEST_F(FontQueriesTest, SystemParametersGiveTheSystemsFonts) {
  LOGFONTA icon{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof icon, &icon, 0));
  EXPECT_EQ((std::tuple{std::string(icon.lfFaceName), icon.lfHeight, icon.lfWeight, icon.lfCharSet}),
            (std::tuple{std::string("Tahoma"), -11, FW_NORMAL, ANSI_CHARSET}));
  // One byte short of the structure is refused.
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof icon - 1, &icon, 0));

  // Starts from the current look and changes only the caption's values, so the other fonts can be
  // shown not to follow it.
  SystemLook look = SystemLookGet();
  look.captionFace = "ZrTest";
  look.captionFontHeight = 10;
  look.captionFontWeight = FW_NORMAL;
  look.captionHeight = 12;
  SystemLookSetFixture(&look);
  NONCLIENTMETRICSA m{};
  m.cbSize = sizeof m;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
  for (const LOGFONTA *f : {&m.lfMenuFont, &m.lfMessageFont, &m.lfStatusFont, &m.lfSmCaptionFont}) {
    EXPECT_EQ((std::tuple{std::string(f->lfFaceName), f->lfHeight, f->lfWeight}),
              (std::tuple{std::string("Tahoma"), -11, FW_NORMAL}));
  }
  EXPECT_EQ((std::tuple{std::string(m.lfCaptionFont.lfFaceName), m.lfCaptionFont.lfHeight, m.iCaptionHeight}),
            (std::tuple{std::string("ZrTest"), 10, 12}));

  NONCLIENTMETRICSA wrong{};
  // Only the size inside the structure is wrong; the size passed as an argument is right, so the
  // refusal comes from cbSize.
  wrong.cbSize = sizeof wrong - 4;
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof wrong, &wrong, 0));
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof m, nullptr, 0));
  EXPECT_FALSE(SystemParametersInfoA(0x0030, sizeof m, &m, 0)) << "an action it does not know";
}

// A font's character set decides how its A text is read: single bytes of
// the set's code page, or lead and trail bytes of a double-byte page.
// ZrTest draws characters it lacks as its default character, the space
// (advance 4); A and the euro sign advance 6.
TEST_F(FontQueriesTest, CharacterSetsDecideHowATextIsRead) {
  const struct {
    const char *name;
    uint8_t charset;
    const char *text;
    int cx;
  } cases[] = {
      {"the euro sign of 1252", ANSI_CHARSET, "\x80", 6},
      {"the euro sign of 1251", RUSSIAN_CHARSET, "\x88", 6},
      {"a Cyrillic letter", RUSSIAN_CHARSET, "\x80", 4},
      {"the euro sign of 1253", GREEK_CHARSET, "\x80", 6},
      {"one double-byte character, then A", SHIFTJIS_CHARSET,
       "\x82\xA0"
       "A",
       10},
      {"a lead byte at the end stands alone", SHIFTJIS_CHARSET, "A\x82", 10},
      {"symbol bytes are their own characters", SYMBOL_CHARSET,
       "\x80"
       "A",
       10},
      {"a set of no code page reads the engine's", 99, "\x80", 6},
  };
  // The widths are sums of advances. The Shift-JIS pair is one lacking character, 4, and with A,
  // 6, makes 10. Symbol byte 0x80 is not the euro sign, so it adds 4 and not 6. The split literals
  // keep the A from being read as part of the hex escape.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    LOGFONTA request{};
    request.lfHeight = 10;
    request.lfCharSet = c.charset;
    std::strcpy(request.lfFaceName, "ZrTest");
    const HFONT font = CreateFontIndirectA(&request);
    const HGDIOBJ previous = SelectObject(dc_, font);
    SIZE size{};
    // The length is in bytes, not characters, so a double-byte pair counts as 2.
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, c.text, int(std::strlen(c.text)), &size));
    EXPECT_EQ(size.cx, c.cx);
    // The font is taken out of the context before it is deleted.
    SelectObject(dc_, previous);
    DeleteObject(font);
  }
}

// The default code page follows the engine's; fonts of the default set
// read their A text in it, fonts of a set of their own in that set's page.
TEST_F(FontQueriesTest, TheDefaultCodePageIsTheEnginesAndDecidesATextOfDefaultFonts) {
  char value[8] = {};
  // With no buffer the call returns the size needed: four digits and the terminator, 5. That is
  // why a buffer of 4 is refused below.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, nullptr, 0), 5);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, value, sizeof value), 5);
  EXPECT_STREQ(value, "1252");
  EXPECT_EQ(GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, value, 4), 0) << "too small";
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x1005, value, sizeof value), 0) << "a type it does not know";
  EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_IDEFAULTANSICODEPAGE, value, sizeof value), 0) << "a named locale";

  ASSERT_TRUE(CodePageSelect("CP1251"));
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE, value, sizeof value), 5);
  EXPECT_STREQ(value, "1251");
  LOGFONTA request{};
  request.lfHeight = 10;
  request.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(request.lfFaceName, "ZrTest");
  // Created while 1251 is the engine's page. The default set becomes the Russian set at this point
  // and stays so.
  const HFONT byDefault = CreateFontIndirectA(&request);
  request.lfCharSet = ANSI_CHARSET;
  const HFONT western = CreateFontIndirectA(&request);
  // The page goes back to 1252 before anything is measured. The byDefault font must still read its
  // text in 1251, which shows that the choice is made at creation and not at drawing.
  ASSERT_TRUE(CodePageSelect("CP1252"));

  // 0x80 is the euro sign (advance 6) in 1252 and a letter ZrTest lacks in
  // 1251, drawn as its default character, the space (advance 4); 0x88 is
  // the euro sign in 1251.
  const struct {
    HFONT font;
    const char *text;
    int cx;
    uint8_t charset;
  } cases[] = {{byDefault, "\x80", 4, RUSSIAN_CHARSET},
               {byDefault, "\x88", 6, RUSSIAN_CHARSET},
               {western, "\x80", 6, ANSI_CHARSET}};
  for (const auto &c : cases) {
    const HGDIOBJ previous = SelectObject(dc_, c.font);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc_, c.text, 1, &size));
    TEXTMETRICA m{};
    ASSERT_TRUE(GetTextMetricsA(dc_, &m));
    // The width shows which page the byte was read in, and tmCharSet shows the set the font
    // settled on: RUSSIAN_CHARSET for byDefault, not DEFAULT_CHARSET.
    EXPECT_EQ((std::tuple{size.cx, m.tmCharSet}), (std::tuple{c.cx, c.charset}));
    SelectObject(dc_, previous);
  }
  DeleteObject(byDefault);
  DeleteObject(western);
}
}  // namespace font_queries_test
