// Checking, while a VI loads, whether the predefined fonts it was saved
// with are still the current ones and still measure the same: when they
// are not, the loader lays the VI's text out again.
#include "ui/fonts/stored_font_table.h"
#include "zr/debug.h"
#include "zr/font_map.h"
#include "zr/strings.h"

namespace {
constexpr uInt32 kFontTableType = FourCharTag("FTAB");
constexpr int32 kFontTableId = 128;

// Whether the saved entry names another font than the current one: all
// of size, style and weight differ, or some match but the face does not.
bool FontDiffers(const StoredFontEntry &stored, FontIndex current) {
  int16 size = 0;
  int32 style = 0, weight = 0;
  (void)TGetFontInfo(current, nullptr, &size, &style, &weight);
  const bool sizeDiffers = stored.size != size;
  const bool styleDiffers = (stored.style & kFontLowStyles) != (style & kFontLowStyles);
  const bool weightDiffers = stored.weight != weight;
  if (sizeDiffers && styleDiffers && weightDiffers) return true;
  uInt8 realName[256];
  GetRealName(current, realName);
  static const uInt8 kNoName[1] = {0};
  return !PStrCaseEqual(stored.name ? stored.name : kNoName, realName);
}

}  // namespace

MgErr TCheckVIFonts(ResRefnum file, const FontIndex *fonts, int32 count) {
  UHandle data = nullptr;
  if (const MgErr err = RGet(file, kFontTableType, kFontTableId, &data)) {
    gTextStatus = count ? kTextStatusPredefinedDiffer : 0;
    return err;
  }
  StoredFontTable table{};
  if (!data || OpenStoredFontTable(*data, AZGetHandleSize(data), &table)) return kErrBadData;
  if (table.total < count) {
    DWarn("This VI has fewer fonts stored than Zorrel's predefined fonts (e.g. APPFONT)");
    return kErrArg;
  }
  // The check always rebuilds the map, even for the file it was built from.
  TReleaseFontMap();
  if (const MgErr err = TLoadFontMap(file, data, fonts, count)) return err;
  int32 status = gTextStatus;
  if (table.leading != count) status |= kTextStatusPredefinedDiffer;
  for (int32 i = 0; i < count && status == 0; ++i) {
    table.bytes = *data;
    const StoredFontEntry stored = StoredFontEntryAt(table, i);
    if (FontDiffers(stored, fonts[i])) status |= kTextStatusPredefinedDiffer;
    if (!table.current || !FontMeasuresAsSaved(fonts[i], stored)) status |= kTextStatusMetricsDiffer;
  }
  gTextStatus = status;
  return kErrNone;
}
