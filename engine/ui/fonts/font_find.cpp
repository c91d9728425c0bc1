// Finding or making a font. A request is first looked for among the
// entries (live and lazy alike: a lazy entry found gains its reference
// back); only then is an OS font made, into the first free slot, else in
// place of the last lazy entry, else at the end of the table.
#include <cstring>

#include "ui/fonts/font_logical.h"
#include "ui/fonts/font_table.h"
#include "zr/debug.h"
#include "zr/strings.h"

int32 gFontWidthOverride = 0;

namespace {
constexpr int32 kWeightLimit = 1000;

struct Search {
  FontIndex match = -1;
  FontIndex firstFree = -1;
  FontIndex lastLazy = -1;
};

Search FindEntry(ConstPStr name, int32 size, int32 style, int32 weight) {
  Search search;
  const bool unicode = style & kFontUnicodeRequest;
  for (FontIndex i = 0; i < FontTableCount(); ++i) {
    const FontEntry &entry = *FontEntryAt(i);
    if (!entry.name) {
      if (search.firstFree < 0) search.firstFree = i;
      continue;
    }
    // The Unicode variant and the plain font are two fonts: each request
    // finds only its own kind.
    if (PStrCaseEqual(FontEntryName(entry), name) && entry.size == size &&
        (entry.style & kFontMatchStyles) == (style & kFontMatchStyles) && entry.weight == weight &&
        bool(entry.flags & kFontFlagUnicode) == unicode) {
      search.match = i;
      return search;
    }
    if (entry.refCount == 0) search.lastLazy = i;
  }
  return search;
}

// The OS font of the request; the stock variable-pitch font when none can
// be made.
uInt32 MakeOSFont(uintptr_t dc, FontRequest *request) {
  auto font = uInt32(platform::CreateFontIndirectA(&request->logical));
  if (font && (request->style & kFontTransient)) {
    // A transient font goes by the OS's own name for the face.
    TSelectOSFont(dc, font);
    char face[platform::LF_FACESIZE];
    if (platform::GetTextFaceA(platform::HDC(dc), int(sizeof face), face) > 0) {
      memcpy(request->logical.lfFaceName, face, sizeof face);
      const auto renamed = uInt32(platform::CreateFontIndirectA(&request->logical));
      if (renamed) {
        TSelectOSFont(dc, uInt32(platform::GetStockObject(platform::ANSI_VAR_FONT)));
        (void)platform::DeleteObject(font);
        font = renamed;
      }
    }
  }
  if (font) return font;
  DPrintf("font not found");
  gTextStatus = kTextStatusSubstituted;
  request->style |= kFontSubstituted | kFontStockObject;
  return uInt32(platform::GetStockObject(platform::ANSI_VAR_FONT));
}

// A slot for a new entry; -1 without memory.
FontIndex TakeSlot(const Search &search) {
  if (search.firstFree >= 0) return search.firstFree;
  if (search.lastLazy >= 0) {
    TKillLazyFont(search.lastLazy);
    return search.lastLazy;
  }
  return FontTableAppend();
}

UHandle NameHandle(ConstPStr name) {
  UHandle handle = AZNewHandle(size_t(name[0]) + 1);
  if (handle) memcpy(*handle, name, size_t(name[0]) + 1);
  return handle;
}
}  // namespace

FontIndex TNewFont(ConstPStr name, int32 size, int32 style, int32 weight) {
  gTextStatus = 0;
  uInt8 internal[256] = {0};
  if (name) (void)TDiagramFontNameToZR(name, internal);
  const int32 scripts = style & kFontScriptBits;
  style &= kFontRequestStyles;
  weight = Pin(weight, -kWeightLimit, kWeightLimit);
  size = int16(size);

  const Search search = FindEntry(internal, size, style, weight);
  if (search.match >= 0) {
    FontEntry &entry = *FontEntryAt(search.match);
    ++entry.refCount;
    entry.style = uInt16(entry.style | scripts);
    if (entry.style & kFontSubstituted) gTextStatus = kTextStatusSubstituted;
    return search.match;
  }

  FontMeasureDC screen;
  if (!screen.dc()) {
    DPrintf("Can't get a HDC in TNewFont.  Returning gAppFont.");
    return FontAddRef(gAppFont);
  }
  FontRequest request = FontBuildRequest(screen.dc(), internal, size, style, weight);
  const uInt32 osFont = MakeOSFont(screen.dc(), &request);
  UHandle nameHandle = NameHandle(internal);
  const FontIndex slot = nameHandle ? TakeSlot(search) : -1;
  if (slot < 0) {
    DPrintf("no memory for font %.*s", internal[0], reinterpret_cast<const char *>(internal + 1));
    if (nameHandle) AZDisposeHandle(nameHandle);
    if (!(request.style & kFontStockObject)) (void)platform::DeleteObject(osFont);
    return FontAddRef(gAppFont);
  }

  FontEntry &entry = *FontEntryAt(slot);
  if (entry.name) DPrintf("A new font should NOT already have a name");
  entry = FontEntry{};
  entry.name = nameHandle;
  entry.refCount = 1;
  entry.osFont = osFont;
  entry.size = int16(size);
  entry.style = uInt16(scripts | (request.style & ~kFontUnicodeRequest));
  entry.weight = int16(weight);
  platform::TEXTMETRICA metrics{};
  if (FontReadMetrics(&entry, screen.dc(), &metrics) && request.fromSystemMetrics) {
    entry.size = int16(metrics.tmHeight);
    entry.weight = int16(FontWeightFromOS(metrics.tmWeight));
  }
  TCalcFontWidths(slot);
  if (style & kFontUnicodeRequest) {
    FontEntry &made = *FontEntryAt(slot);
    made.flags = uInt16((made.flags | kFontFlagUnicode) & ~kFontFlagNotWestern);
    made.style = uInt16(made.style | kFontUnicodeVariant);
  }
  return slot;
}
