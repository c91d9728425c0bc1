// The text-style tool's font, size and style menus. Setting them up
// inspects the fonts of the selected runs (or one font) and checks what
// they have in common; processing a choice makes a change font from the
// app font with the chosen attribute and the mask that names it, so that
// TApplyFontChange changes only that attribute of each run. The menu words
// come from the application's string list 500 (items 1 to 9), with the
// English words where an entry is missing.
#include "ui/fonts/font_menus.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ui/windows/window_input.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/errors.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/text_edit.h"

// Consulted each time the style menu is filled, so a new value shows only after the next
// TSetupFontMenus.
int32 gAllowSetUnicodeStyle = 0;

namespace {
// Application strings 5 to 13: the style words, then "Smaller" and "Larger".
struct MenuWord {
  int32 index;
  const char *fallback;
};
// The order must follow the kStyleItem values: the word at index i becomes item i + 1, and
// TProcessMenus switches on that position.
constexpr MenuWord kStyleWords[] = {{5, "Plain"},
                                    {6, "Bold"},
                                    {7, "Italic"},
                                    {8, "Underline"},
                                    {9, "Outline"},
                                    {10, "Strikeout"},
                                    {11, "Interpret as Unicode"}};
constexpr MenuWord kSmallerWord{12, "Smaller"};
constexpr MenuWord kLargerWord{13, "Larger"};
// The style bit of style items 3 to 6.
constexpr int32 kStyleItemBits[] = {kFontItalic, kFontUnderline, kFontOutline, kFontStrikeOut};
constexpr int32 kMenuKeyModifier = 32;

// The word as a literal item name ("__" keeps its characters as they are).
void MenuWordName(const MenuWord &word, PStr out) {
  uInt8 fallback[256];
  fallback[0] = uInt8(std::strlen(word.fallback));
  std::memcpy(fallback + 1, word.fallback, fallback[0]);
  uInt8 text[256];
  (void)GetAppIndString(word.index, text, fallback);
  // The prefix takes two of the 255 characters a length byte can count, so at most 253 remain for
  // the word. "Bold" becomes "__Bold" with length 6.
  const int32 n = text[0] > 253 ? 253 : text[0];
  out[0] = uInt8(n + 2);
  out[1] = '_';
  out[2] = '_';
  std::memcpy(out + 3, text + 1, size_t(n));
}

struct FontFacts {
  uInt8 name[256];
  int16 size;
  int32 style;
  int32 weight;
};

FontFacts FactsOf(FontIndex font) {
  // Cleared first, so anything TGetFontInfo leaves unset reads as an empty name or zero.
  FontFacts f{};
  (void)TGetFontInfo(font, f.name, &f.size, &f.style, &f.weight);
  return f;
}

// The fonts the menus describe: the runs the selection covers, the header
// run's for a caret or a text without runs.
std::vector<FontIndex> InspectedFonts(TextRecHandle record) {
  std::vector<FontIndex> fonts;
  if (!record) return fonts;
  int32 start = 0, end = 0;
  (void)TGetSelection(record, &start, &end);
  const int32 runs = TGetNStyleRuns(record);
  // A caret covers no characters, so the overlap test below would be of no use for it; the header
  // run's font stands in and the result holds exactly one font.
  if (start == end || runs == 0) {
    FontIndex font = -1;
    std::memcpy(&font, *record + kTextRecHeaderRunAt + 4, 4);
    fonts.push_back(font);
    return fonts;
  }
  for (int32 i = 0; i < runs; ++i) {
    FontIndex font = -1;
    int32 runStart = 0, runEnd = 0;
    TGetStyleRun(record, i, &font, nullptr, &runStart, &runEnd);
    // Runs that merely touch the selection are left out. For a selection from 5 to 10, a run from
    // 0 to 5 fails runEnd > start and a run from 10 to 12 fails runStart < end.
    if (runStart < end && runEnd > start) fonts.push_back(font);
  }
  return fonts;
}

// Position -1 puts the item last, so right after a successful call CountItems() is the new item's
// number. The marking and shortcut code relies on this.
MgErr Append(ListMenu *menu, ConstPStr name, int32 key) {
  return menu->InsertItem(name, nullptr, 0, nullptr, 0, -1, key, nullptr, 0);
}
}  // namespace

MgErr TSetupFontMenus(ListMenu *fontMenu, int32 firstFontId, ListMenu *sizeMenu, ListMenu *styleMenu,
                      TextRecHandle record, FontIndex font, Bool32 useRecord, Bool32 *mixedFonts, FontMenuName *name,
                      FontMenuValue *size, FontMenuValue *weight, FontMenuValue *style) {
  std::vector<FontIndex> fonts;
  if (useRecord) {
    fonts = InspectedFonts(record);
  } else {
    fonts.push_back(font);
  }
  std::vector<FontFacts> facts;
  for (FontIndex f : fonts) facts.push_back(FactsOf(f));
  // With no fonts to inspect, all the "same" flags start false and nothing is reported as common.
  // Otherwise they start true and each later font can only clear them.
  bool mixed = false, sameName = !facts.empty(), sameSize = sameName, sameWeight = sameName;
  // allStyles starts full and is narrowed by AND to the bits every font has; anyStyle collects by
  // OR the bits at least one has. For an italic run and an italic underlined run, allStyles keeps
  // italic alone while anyStyle holds both.
  int32 allStyles = facts.empty() ? 0 : kFontLowStyles | kFontUnicodeRequest, anyStyle = 0;
  for (size_t i = 0; i < facts.size(); ++i) {
    const FontFacts &f = facts[i];
    allStyles &= f.style;
    anyStyle |= f.style & kFontLowStyles;
    if (i == 0) continue;
    // Comparing with the first font is enough to detect a mix. This test also covers style and
    // Unicode differences, which the three flags below don't track.
    if (TFontCompare(fonts[0], fonts[i],
                     kFontDiffName | kFontDiffSize | kFontDiffWeight | kFontDiffStyle | kFontDiffUnicode) != 0) {
      mixed = true;
    }
    sameName = sameName && PStrEqual(f.name, facts[0].name);
    sameSize = sameSize && f.size == facts[0].size;
    sameWeight = sameWeight && f.weight == facts[0].weight;
  }
  if (mixedFonts) *mixedFonts = mixed ? 1 : 0;
  const FontFacts none{};
  const FontFacts &first = facts.empty() ? none : facts[0];
  if (name) {
    name->common = sameName ? 1 : 0;
    name->item = 0;
    if (sameName) {
      // This return comes before any menu is emptied, so the menus keep their earlier items.
      if (!name->name) {
        DWarn("commonName is TRUE but name is NULL");
        return kErrArg;
      }
      PStrCpy(name->name, first.name);
    }
  }
  // The item stays 0 unless the size menu is filled below and one of its entries matches the
  // common size.
  if (size) *size = FontMenuValue{sameSize ? 1 : 0, 0, sameSize ? first.size : 0};
  if (weight) *weight = FontMenuValue{sameWeight ? 1 : 0, 0, sameWeight ? first.weight : 0};
  if (style) *style = FontMenuValue{(allStyles & kFontLowStyles) != 0 ? 1 : 0, 0, allStyles & kFontLowStyles};

  if (fontMenu) {
    fontMenu->Empty();
    UHandle list = AZNewHClr(4);
    if (!list) return kErrMemFull;
    const int32 count = TGetFontList(list);
    for (int32 i = 0; i < count; ++i) {
      ConstPStr face = CPStrIndex(list, i);
      // A skipped entry still uses up its key, because keys follow the list position and not the
      // item number.
      if (!face) continue;
      uInt8 item[256];
      const int32 n = face[0] > 253 ? 253 : face[0];
      item[0] = uInt8(n + 2);
      item[1] = item[2] = '_';
      std::memcpy(item + 3, face + 1, size_t(n));
      // The list belongs to this function and must be disposed on the error path too. Items
      // already added stay in the menu.
      if (const MgErr err = Append(fontMenu, item, firstFontId + i)) {
        (void)AZDisposeHandle(list);
        return err;
      }
      if (sameName && PStrEqual(face, first.name)) {
        fontMenu->MarkItem(fontMenu->CountItems(), true);
        if (name) name->item = fontMenu->CountItems();
      }
    }
    (void)AZDisposeHandle(list);
  }

  if (sizeMenu) {
    sizeMenu->Empty();
    UHandle list = AZNewHClr(4);
    if (!list) return kErrMemFull;
    // Only a shared face has sizes of its own to offer; with several faces, or no fonts at all,
    // the standard sizes are listed.
    const int32 count = sameName && !facts.empty() ? TGetFontSizeList(fonts[0], list) : TStandardSizeList(list);
    for (int32 i = 0; i < count; ++i) {
      ConstPStr number = CPStrIndex(list, i);
      if (!number) continue;
      if (const MgErr err = Append(sizeMenu, number, i + 1)) {
        (void)AZDisposeHandle(list);
        return err;
      }
      char text[256];
      PToCStr(number, text);
      // The entries are decimal text, so they are turned back into numbers to find the common
      // size.
      if (sameSize && std::atoi(text) == first.size) {
        sizeMenu->MarkItem(sizeMenu->CountItems(), true);
        if (size) size->item = sizeMenu->CountItems();
      }
    }
    (void)AZDisposeHandle(list);
    // The separator is left out when no sizes were listed, so the menu then starts with "Smaller".
    if (sizeMenu->CountItems() > 0) {
      if (const MgErr err = sizeMenu->AppendSeparator(nullptr, -1, 0)) return err;
    }
    uInt8 word[256];
    MenuWordName(kSmallerWord, word);
    // "Smaller" and "Larger" must remain the last two items, in this order: TProcessMenus
    // recognises them by their distance from the end.
    if (const MgErr err = Append(sizeMenu, word, 0)) return err;
    sizeMenu->SetItemShortcut(sizeMenu->CountItems(), '-', kKeyCharacter, kMenuKeyModifier, 0);
    MenuWordName(kLargerWord, word);
    if (const MgErr err = Append(sizeMenu, word, 0)) return err;
    sizeMenu->SetItemShortcut(sizeMenu->CountItems(), '=', kKeyCharacter, kMenuKeyModifier, 0);
  }

  if (styleMenu) {
    styleMenu->Empty();
    // The item numbers start at 1, so the last one offered is also the number of words to add: 7
    // with the Unicode item, 6 without.
    const int32 items = gAllowSetUnicodeStyle ? kStyleItemUnicode : kStyleItemStrikeout;
    for (int32 i = 0; i < items; ++i) {
      uInt8 word[256];
      MenuWordName(kStyleWords[i], word);
      if (const MgErr err = Append(styleMenu, word, i + 1)) return err;
    }
    if (!facts.empty()) {
      // Plain needs every font free of low style bits and of weight 0, hence anyStyle here. The
      // other styles are checked from allStyles, when all fonts share them. Bold is checked for
      // any common weight above 0.
      if (anyStyle == 0 && sameWeight && first.weight == 0) styleMenu->MarkItem(kStyleItemPlain, true);
      if (sameWeight && first.weight > 0) styleMenu->MarkItem(kStyleItemBold, true);
      for (int32 i = 0; i < 4; ++i) {
        if (allStyles & kStyleItemBits[i]) styleMenu->MarkItem(kStyleItemItalic + i, true);
      }
      if (gAllowSetUnicodeStyle && (allStyles & kFontUnicodeRequest)) styleMenu->MarkItem(kStyleItemUnicode, true);
    }
  }
  return kErrNone;
}

void TProcessMenus(ListMenu *fontMenu, ListMenu *sizeMenu, ListMenu *styleMenu, BaseMenu *menu, int32 item,
                   FontIndex *changeFont, int32 *changeMask) {
  // Stays negative until a branch makes a font, which lets the end of the function detect a choice
  // that matched nothing.
  FontIndex change = -1;
  int32 mask = 0;
  if (menu && menu == fontMenu) {
    uInt8 face[256];
    fontMenu->GetItemName(item, face);
    change = TModifyFont(gAppFont, face, 0, 0, 0, kFontChangeName);
    mask = kFontChangeName;
  } else if (menu && menu == sizeMenu) {
    const int32 count = sizeMenu->CountItems();
    if (item == count || item == count - 1) {
      // "Larger" and "Smaller": a size the change adds to each run's.
      change = TModifyFont(gAppFont, nullptr, item == count ? 1 : -1, 0, 0, kFontSetSize);
      // The change font holds 1 or -1 as its size, and this mask makes it a step instead of a size
      // to set. The two must stay paired, or runs would be given a size of 1 or -1.
      mask = kFontAddSize;
    } else {
      uInt8 number[256];
      sizeMenu->GetItemName(item, number);
      char text[256];
      PToCStr(number, text);
      change = TModifyFont(gAppFont, nullptr, std::atoi(text), 0, 0, kFontSetSize);
      mask = kFontSetSize;
    }
  } else if (menu && menu == styleMenu) {
    MenuItemInfo info{};
    styleMenu->GetItemInfo(item, &info);
    // The check mark set by TSetupFontMenus carries the current state, so Bold and Unicode switch
    // off when checked and on when not.
    const bool checked = info.mark != 0;
    switch (item) {
      case kStyleItemPlain:
        change = TModifyFont(gAppFont, nullptr, 0, 0, 0, kFontSetStyle | kFontSetWeight);
        mask = kFontSetStyle | kFontSetWeight;
        break;
      case kStyleItemBold:
        change = TModifyFont(gAppFont, nullptr, 0, 0, checked ? 0 : kFontWeightBold, kFontSetWeight);
        mask = kFontSetWeight;
        break;
      case kStyleItemItalic:
      case kStyleItemUnderline:
      case kStyleItemOutline:
      case kStyleItemStrikeout:
        // The change font carries the single chosen bit, with Underline (4) taking index 4 - 3 =
        // 1. The check mark isn't consulted here, as the mask asks for a toggle.
        change = TModifyFont(gAppFont, nullptr, 0, kStyleItemBits[item - kStyleItemItalic], 0, kFontSetStyle);
        mask = kFontAddStyle | kFontToggleStyle;
        break;
      case kStyleItemUnicode:
        change = checked ? TPlainVariant(gAppFont) : TUnicodeVariant(gAppFont);
        mask = kFontSetUnicode;
        break;
      default: break;
    }
  }
  // Reached for a null or unknown menu or an unlisted style item. The caller still gets a font
  // reference to dispose, and the mask of 0 names no attribute to change.
  if (change < 0) {
    DWarn("Bogus call to TProcessMenus!!");
    change = TDupFont(gAppFont);
    mask = 0;
  }
  if (changeFont) {
    *changeFont = change;
  } else {
    // A caller that doesn't take the font can't dispose it, so its reference is given up here.
    TDisposeFont(change);
  }
  if (changeMask) *changeMask = mask;
}
