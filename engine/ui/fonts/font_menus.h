// The font, size and style menus of the text-style tool: filled for the
// fonts of a text selection (or one font), and the user's choice turned
// into a change font and a change mask, which the caller applies to each
// run of the text with TApplyFontChange. Main thread only.
#pragma once

#include "ui/menus/list_menu.h"
#include "zr/fonts.h"
#include "zr/text_record.h"

// What the inspected fonts have in common: whether they agree, the menu
// item that shows the value (0 none) and the value. The name's value is
// the caller's buffer for the common face name.
struct FontMenuName {
  int32 common;
  int32 item;
  PStr name;
};
struct FontMenuValue {
  int32 common;
  int32 item;
  int32 value;
};

// The style menu's items by position.
enum : int32 {
  kStyleItemPlain = 1,
  kStyleItemBold = 2,
  kStyleItemItalic = 3,
  kStyleItemUnderline = 4,
  kStyleItemOutline = 5,
  kStyleItemStrikeout = 6,
  kStyleItemUnicode = 7,
};

// Fills the menus (each may be null) for the fonts of the runs that the
// record's selection covers (useRecord; nothing is common without a
// record) or for the font: the font menu lists the installed faces keyed
// from firstFontId, the size menu the sizes of the common face then
// "Smaller" and "Larger", the style menu the styles; what is common is
// checked and reported. 0; 1 when the common name has no buffer; the
// memory manager's error.
[[nodiscard]] MgErr TSetupFontMenus(ListMenu *fontMenu, int32 firstFontId, ListMenu *sizeMenu, ListMenu *styleMenu,
                                    TextRecHandle record, FontIndex font, Bool32 useRecord, Bool32 *mixedFonts,
                                    FontMenuName *name, FontMenuValue *size, FontMenuValue *weight,
                                    FontMenuValue *style);
// The change font (one reference for the caller) and change mask of the
// item chosen in one of the three menus.
void TProcessMenus(ListMenu *fontMenu, ListMenu *sizeMenu, ListMenu *styleMenu, BaseMenu *menu, int32 item,
                   FontIndex *changeFont, int32 *changeMask);
// Whether the style menu offers "Interpret as Unicode" (the configuration
// key allowSetUnicodeStyle, default false; read by TXInitFonts).
extern int32 gAllowSetUnicodeStyle;
