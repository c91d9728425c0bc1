// The lists of the font menus.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/ui/fonts/font_fixture.h"
#include "zr/strings.h"

namespace font_lists_test {

// Four zero bytes are a valid empty list, a count of 0 with no items after it. The caller disposes
// the handle.
UHandle NewList() {
  UHandle list = AZNewHClr(4);
  EXPECT_NE(list, nullptr);
  return list;
}

std::vector<std::string> Strings(UHandle list) {
  std::vector<std::string> items;
  int32 count;
  memcpy(&count, *list, 4);
  for (int32 i = 0; i < count; ++i) {
    ConstPStr s = CPStrIndex(list, i);
    items.emplace_back(reinterpret_cast<const char *>(s + 1), s[0]);
  }
  return items;
}

// Reads the layout of the number lists, a 32-bit count and then that many 32-bit values. The size
// must match exactly, so 32 styles need 4 + 4 * 32 = 132 bytes and slack at the end fails.
std::vector<int32> Numbers(UHandle list) {
  int32 count;
  memcpy(&count, *list, 4);
  std::vector<int32> values(static_cast<size_t>(count));
  if (count > 0) memcpy(values.data(), *list + 4, size_t(count) * 4);
  EXPECT_EQ(AZGetHandleSize(list), 4 + 4 * count);
  return values;
}

TEST_F(FontTest, TheFontListHoldsTheInstalledFacesSorted) {
  UHandle list = NewList();
  const int32 count = TGetFontList(list);
  const std::vector<std::string> names = Strings(list);
  EXPECT_EQ(count, int32(names.size()));
  for (const char *face : {"DejaVu Sans", "Liberation Mono", "Liberation Sans", "Liberation Serif", "ZrTest"})
    EXPECT_NE(std::find(names.begin(), names.end(), face), names.end()) << face;
  // The order is the one PStrCmp defines, which need not be std::string's. Equal neighbours are
  // accepted.
  for (size_t i = 1; i < names.size(); ++i)
    EXPECT_LE(PStrCmp(K(P(names[i - 1])), K(P(names[i]))), 0) << names[i - 1] << " before " << names[i];
  AZDisposeHandle(list);
}

TEST_F(FontTest, SizeListsAreTheStandardSizesOrTheBitmapHeights) {
  const std::vector<std::string> standard = {"9", "12", "14", "18", "24", "36"};
  const struct {
    const char *face;
    std::vector<std::string> sizes;
  } rows[] = {{"Liberation Sans", standard}, {"ZrTest", {"10"}}};
  for (const auto &row : rows) {
    UHandle list = NewList();
    // Size 10 is not among the standard sizes, so the list follows from the face and not from the
    // size the font was made with.
    const FontIndex font = Font(row.face, 10);
    EXPECT_EQ(TGetFontSizeList(font, list), int32(row.sizes.size())) << row.face;
    EXPECT_EQ(Strings(list), row.sizes) << row.face;
    TDisposeFont(font);
    // The handle still holds the sizes from the call above, so a refused call that left them in
    // place would be noticed.
    EXPECT_EQ(TGetFontSizeList(-1, list), 0) << "a bad font empties the list";
    EXPECT_TRUE(Strings(list).empty());
    AZDisposeHandle(list);
  }
}

TEST_F(FontTest, StyleAndWeightListsAreFixed) {
  UHandle list = NewList();
  std::vector<int32> styles(32);
  // The styles are every value of five bits, 0 to 31, in rising order.
  for (int32 i = 0; i < 32; ++i) styles[size_t(i)] = i;
  EXPECT_EQ(TGetFontStyleList(gAppFont, list), 32);
  EXPECT_EQ(Numbers(list), styles);
  EXPECT_EQ(TGetFontWeightList(gAppFont, list), 2);
  EXPECT_EQ(Numbers(list), (std::vector<int32>{0, 1000}));
  TEmptyFontList(list);
  EXPECT_TRUE(Numbers(list).empty());
  AZDisposeHandle(list);
}

}  // namespace font_lists_test
