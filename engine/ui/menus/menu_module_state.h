// The state all menus share: the row text height of the system font, the
// default check-mark image, the menu colours (the settings and their
// defaults), the browse-only switch, the type-ahead prefix, the item the
// pointer rests on and the animation of the next menu window.
#pragma once

#include "zr/fonts.h"
#include "zr/images.h"
#include "zr/types.h"

// Stores the image and its rectangle moved to 0,0 (0 forgets it).
void SetMenuCheckImage(ImageID image);
ImageID MenuCheckImage(void);
// The stored image's rectangle with its top left at 0,0 (empty without one).
Rect MenuCheckImageRect(void);

// The menu colours. Each has a settings copy and a defaults copy.
struct MenuColors {
  uInt32 menuText;
  uInt32 menuBack;
  uInt32 menuBarBack;  // also the grey of separators
  uInt32 menuBarText;
  uInt32 scrollBarBack;
  uInt32 scrollBarFore;
};
MenuColors *TheMenuColors(void);
MenuColors *TheMenuColorDefaults(void);
// Resets both copies: black text on white, menu bars 0xC8C8BF with black
// text, the scroll bar in system colours 49 and 50.
void SetDefaultMenuColors(void);
// The pen back colours of menu drawing (0x000000 and 0xFFFFFF after
// InitMenuMetrics).
uInt32 MenuPenColor(int32 which);

// Start-up of the window manager: the row text heights from the system
// font, the colours and the pen colours.
void InitMenuMetrics(void);
// Line height of the system font (ascent + descent) as InitMenuMetrics
// read it.
int32 MenuTextHeight(void);
// The height of one menu row: the text height, a 2-pixel gap above and
// below, and 2 more.
int32 MenuRowHeight(void);

extern bool gMenuBrowseOnly;

// The width of the bytes in the font (0 for none).
int32 MenuTextWidth(const uInt8 *bytes, int32 length, FontIndex font);

// The type-ahead prefix: at most 255 characters; characters typed past
// that are dropped until a pause starts a new prefix.
constexpr int32 kTypeAheadPause = 1000;  // ms after which a key starts a new prefix
// Adds the character typed at time `now` (MilliSecs): a pause of more than
// kTypeAheadPause since the last key (or no key yet) starts a new prefix.
void TypeAheadAddChar(uInt8 c, uInt32 now);
ConstPStr TypeAheadPrefix(void);
void TypeAheadReset(void);

// Animation flags of the next menu window (MenuAnimationFlags) and whether
// it is to be animated.
void MenuArmAnimation(void);
int32 MenuArmedAnimationFlags(void);
bool MenuNextWindowAnimated(void);
void MenuClearAnimation(void);

// The item the pointer rests on, for the opening of submenus by hovering.
constexpr int32 kSubmenuHoverMs = 400;  // rest after which an item's submenu opens
// Starts a new rest on the item of the menu at time `now` (MilliSecs).
void MenuHoverRestart(const void *menu, int32 item, uInt32 now);
// True when the pointer has rested on this item for more than
// kSubmenuHoverMs; a different item starts a new rest and answers false.
bool MenuHoverOpenDue(const void *menu, int32 item, uInt32 now);
void MenuHoverReset(void);
