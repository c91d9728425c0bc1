// The lists the font menus show: installed faces, the sizes of a face,
// and the fixed style and weight choices. Name and size lists are string
// lists; style and weight lists are {i32 count, i32 values}.
#include <cstring>
#include <vector>

#include "platform/fonts.h"
#include "ui/fonts/font_table.h"
#include "zr/debug.h"
#include "zr/number_text.h"
#include "zr/strings.h"

namespace {
constexpr int32 kLongestListedName = 254;
constexpr int32 kStandardSizes[] = {9, 12, 14, 18, 24, 36};
constexpr int32 kStyleChoices = 32;
constexpr int32 kWeightChoices[] = {0, kFontWeightBold};

// The count sits in the list's first four bytes. Since CPStrInsert takes a position, passing this
// count as the position adds a string at the end.
int32 ListCount(UHandle list) {
  int32 count;
  memcpy(&count, *list, sizeof count);
  return count;
}

int32 SetIntList(UHandle list, const int32 *values, int32 count) {
  if (!list) return 0;
  // Four bytes of count plus four per value, so the 32 styles need 132 bytes. Resizing can move
  // the block, so *list is read only afterwards.
  if (AZSetHandleSize(list, 4 + 4 * count) != kErrNone) {
    // A failed resize leaves an empty list, which agrees with the returned 0.
    TEmptyFontList(list);
    return 0;
  }
  memcpy(*list, &count, sizeof count);
  memcpy(*list + 4, values, size_t(count) * 4);
  return count;
}

// Appends the number as decimal text.
void AppendNumber(UHandle list, int32 value) {
  uInt8 text[16];
  // The digits start at text + 1 and their number becomes the length byte: 12 is stored as 2, '1',
  // '2'.
  text[0] = uInt8(IntToDecStr(value, reinterpret_cast<char *>(text + 1)));
  (void)CPStrInsert(list, text, ListCount(list));
}

int CollectFace(const platform::LOGFONTA *font, const platform::TEXTMETRICA *, uint32_t, platform::LPARAM list) {
  // The length is bounded by the field, so a name that fills it without a terminator isn't read
  // past its end.
  const size_t length = strnlen(font->lfFaceName, sizeof font->lfFaceName);
  uInt8 name[256];
  BytesToPStr(font->lfFaceName, length > kLongestListedName ? kLongestListedName : length, name);
  // A nonzero result keeps the enumeration going; a failed insert stops it, and the faces gathered
  // so far stay listed.
  return CPStrInsert(reinterpret_cast<UHandle>(list), name, ListCount(reinterpret_cast<UHandle>(list))) == kErrNone;
}

int CollectHeight(const platform::LOGFONTA *font, const platform::TEXTMETRICA *, uint32_t, platform::LPARAM list) {
  AppendNumber(reinterpret_cast<UHandle>(list), font->lfHeight);
  return 1;
}
}  // namespace

void TEmptyFontList(UHandle list) {
  if (list && *list) (void)CPStrMakeEmpty(list);
}

int32 TGetFontList(UHandle list) {
  if (!list || !*list) return 0;
  FontMeasureDC screen;
  if (!screen.dc()) {
    DPrintf("Couldn't get a dc in TGetFontList");
    return 0;
  }
  TEmptyFontList(list);
  (void)platform::EnumFontsA(platform::HDC(screen.dc()), nullptr, CollectFace, platform::LPARAM(list));
  CPStrSort(list);
  return ListCount(list);
}

int32 TStandardSizeList(UHandle list) {
  if (!list || !*list) return 0;
  TEmptyFontList(list);
  for (int32 size : kStandardSizes) AppendNumber(list, size);
  return ListCount(list);
}

int32 TGetFontSizeList(FontIndex font, UHandle list) {
  if (!list || !*list) return 0;
  TEmptyFontList(list);
  if (!FontIsLive(font)) return 0;
  // A scalable font has no fixed heights to enumerate, so it gets the standard sizes.
  if (FontEntryAt(font)->flags & kFontFlagScalable) return TStandardSizeList(list);
  uInt8 face[256];
  // "0", "1" and "2" aren't faces the OS knows, so a predefined font is looked up by its real face
  // name.
  if (FontPredefinedKind(FontEntryName(*FontEntryAt(font))) >= 0)
    GetRealName(font, face);
  else
    PStrCpy(face, FontEntryName(*FontEntryAt(font)));
  char cFace[256];
  PToCStr(face, cFace);
  FontMeasureDC screen;
  if (!screen.dc()) return 0;
  (void)platform::EnumFontsA(platform::HDC(screen.dc()), cFace, CollectHeight, platform::LPARAM(list));
  // EnumFontsA can report one height several times, for example once per weight.
  CPStrRemoveDuplicates(list);
  return ListCount(list);
}

int32 TGetFontStyleList(FontIndex, UHandle list) {
  int32 styles[kStyleChoices];
  for (int32 i = 0; i < kStyleChoices; ++i) styles[i] = i;
  return SetIntList(list, styles, kStyleChoices);
}

int32 TGetFontWeightList(FontIndex, UHandle list) {
  return SetIntList(list, kWeightChoices, int32(sizeof kWeightChoices / sizeof kWeightChoices[0]));
}
