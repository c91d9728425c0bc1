// Item specifications, shortcut texts and mnemonic names of menu items.
#pragma once

#include "zr/fonts.h"
#include "zr/types.h"

// Shortcut modifier bits.
enum : int32 {
  kMenuModOpt = 1,
  kMenuModShift = 2,
  kMenuModCaps = 4,
  kMenuModCmd = 8,
  kMenuModCtrl = 16,
  kMenuModMenuKey = 32,  // the platform's menu key
};
// Shortcut key code of an ordinary character (the character field holds it).
constexpr int32 kMenuKeyChar = 27;

// Splits "name:tag:shortcut" (a trailing "*" ignored) into its parts. The
// shortcut is tokens joined by "+": one character (upper-cased, key code
// 27), a key name ("vkF5" ...) or a modifier ("Ctrl", "Shift" ...); "++"
// at the end is the character "+". A character with no modifier but
// Shift gets the menu-key modifier too. Outputs may be NULL; extra is 0.
void ParseMenuItemSpec(ConstPStr spec, PStr name, PStr tag, int32 *character, int32 *keyCode, int32 *modifiers,
                       int32 *extra);
// The text shown for a shortcut: the Ctrl, Shift and Caps texts of the
// application's strings as the modifiers ask, then the key's name (named
// keys) or the character upper-cased.
void MakeShortcutText(int32 character, int32 keyCode, int32 modifiers, PStr out);
// Copies an item name without its mnemonic mark and answers the 1-based
// position of the mnemonic in the copy (0 none): "_x" marks x; "@x" shows
// as "(x)" and marks x; a name starting with "__" is shown without those
// two characters and has no mnemonic. Double-byte characters of the font
// are copied whole.
int32 ParseMenuItemName(ConstPStr source, PStr out, FontIndex font);
