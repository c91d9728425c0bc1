// References of the font table: requests that share an entry, lazy
// entries reused without a new OS font, predefined fonts that are never
// lost, bad indices, and the table shrinking by blocks.
#include <vector>

#include "tests/ui/fonts/font_fixture.h"

namespace font_references_test {

TEST_F(FontTest, TheSameRequestSharesOneEntryAndALazyOneIsReused) {
  const FontIndex first = Font("Liberation Sans", 17);
  const FontIndex second = Font("liberation sans", 17);  // names match ignoring case
  EXPECT_EQ(second, first);
  EXPECT_EQ(Entry(first).refCount, 2);

  TDisposeFont(first);
  TDisposeFont(first);
  EXPECT_EQ(Entry(first).refCount, 0);
  EXPECT_NE(Entry(first).name, nullptr) << "an unreferenced entry stays lazy";
  EXPECT_NE(platform::GetObjectType(Entry(first).osFont), 0u) << "and keeps its OS font";

  const uint64_t made = platform::GdiFontsMade();
  const FontIndex third = Font("Liberation Sans", 17);
  EXPECT_EQ(third, first);
  EXPECT_EQ(platform::GdiFontsMade(), made) << "the lazy entry's OS font is reused";
  EXPECT_EQ(Entry(third).refCount, 1);
  TDisposeFont(third);
}

// Each attribute of a request tells entries apart.
TEST_F(FontTest, RequestsThatDifferInOneAttributeGetTheirOwnEntries) {
  const FontIndex base = Font("Liberation Sans", 17);
  const FontIndex others[] = {Font("Liberation Serif", 17), Font("Liberation Sans", 18),
                              Font("Liberation Sans", 17, kFontItalic), Font("Liberation Sans", 17, 0, 600),
                              Font("Liberation Sans", 17, kFontUnicodeRequest)};
  for (FontIndex other : others) {
    EXPECT_NE(other, base);
    TDisposeFont(other);
  }
  TDisposeFont(base);
}

// The last reference of a predefined font is never given back: the count
// is raised first, so the font stays with one reference.
TEST_F(FontTest, APredefinedFontKeepsItsLastReference) {
  for (FontIndex *predefined : {&gAppFont, &gSystemFont, &gDialogFont}) {
    const FontIndex font = *predefined;
    while (Entry(font).refCount > 1) TDisposeFont(font);
    gTextStatus = 0;
    TDisposeFont(font);
    EXPECT_EQ(Entry(font).refCount, 1) << font;
    EXPECT_EQ(gTextStatus, kTextStatusNoResource) << font;
    EXPECT_NE(Entry(font).name, nullptr) << font;
  }
}

TEST_F(FontTest, BadIndicesAreRefusedAndMeasureInTheAppFont) {
  const FontIndex lazy = Font("Liberation Serif", 15);
  TDisposeFont(lazy);
  const FontIndex table[] = {-1, FontTableCount(), 1000, lazy};
  for (FontIndex bad : table) {
    gTextStatus = 0;
    TDisposeFont(bad);
    EXPECT_EQ(gTextStatus, kTextStatusBadFont) << bad;
    gTextStatus = 0;
    EXPECT_EQ(Width(bad, "Width"), Width(gAppFont, "Width")) << bad;
    EXPECT_EQ(gTextStatus, kTextStatusBadFont) << bad;
    uInt8 name[256] = {3, 'x', 'y', 'z'};
    EXPECT_EQ(TGetFontInfo(bad, name, nullptr, nullptr, nullptr), 0) << bad;
    EXPECT_EQ(name[0], 0) << bad;
    EXPECT_EQ(TGetFontMetrics(bad, nullptr, nullptr, nullptr), 1) << bad;
  }
  EXPECT_EQ(Entry(lazy).refCount, 0) << "disposing a lazy entry again changes nothing";
}

// The table grows by blocks of 8 and, once the entries in use fit in fewer
// blocks, kills the lazy entries of the blocks past them.
TEST_F(FontTest, TheTableShrinksByWholeBlocksOnceTheirFontsAreUnused) {
  const int32 before = FontTableCount();
  int32 lastInUse = -1;
  for (int32 i = 0; i < before; ++i)
    if (Entry(i).refCount != 0) lastInUse = i;
  std::vector<FontIndex> fonts;
  for (int32 size = 30; FontTableCount() < before + 2 * kFontTableBlock; ++size)
    fonts.push_back(Font("DejaVu Sans", size));
  const int32 grown = FontTableCount();
  const int live = platform::GdiLiveObjects(platform::OBJ_FONT);
  for (FontIndex font : fonts) TDisposeFont(font);
  const int32 kept = (lastInUse + kFontTableBlock) / kFontTableBlock * kFontTableBlock;
  EXPECT_EQ(FontTableCount(), kept) << "grown to " << grown;
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_FONT), live - (grown - FontTableCount()))
      << "the entries cut off lost their OS fonts";
}

// Also a font still selected in the context it was last selected into:
// the context lets it go first.
TEST_F(FontTest, FinishingKillsEveryEntryAndItsOSFont) {
  const FontIndex held = Font("Liberation Sans", 21);  // still referenced at the end
  TDisposeFont(Font("Liberation Mono", 21));           // lazy
  FontMeasureDC screen;
  platform::TEXTMETRICA metrics{};
  ASSERT_EQ(TGetFontTextMetrics(held, screen.dc(), &metrics), kErrNone);
  TXFinishFonts();
  EXPECT_FALSE(FontTableExists());
  EXPECT_EQ(platform::GdiLiveObjects(platform::OBJ_FONT), 0);
  EXPECT_EQ(gAppFont, -1);
  ASSERT_EQ(TXInitFonts(), kErrNone);  // for TearDown
}

}  // namespace font_references_test
