// The state all menus share (see menu_module_state.h).
#include "ui/menus/menu_module_state.h"

#include "ui/menus/menu_placement.h"
#include "zr/fonts.h"
#include "zr/text.h"
#include "zr/time.h"

// Keeps the settings and short-lived state that menus share in file-level variables behind small
// accessors. InitMenuMetrics has to run first, since until then the text height and colours are
// zero. The type-ahead and hover functions take the time from their caller and keep the last key
// or start of rest to compare with.
bool gMenuBrowseOnly = false;

namespace {
ImageID gCheckImage;
Rect gCheckRect;
int32 gMenuTextHeight = 0;
MenuColors gMenuColors;
MenuColors gMenuColorDefaults;
uInt32 gMenuPenColors[2] = {0x000000, 0xFFFFFF};
uInt8 gTypeAhead[256];
// A separate flag is needed because 0 is itself a possible key time.
bool gTypeAheadStarted = false;
uInt32 gTypeAheadLastKey = 0;
int32 gArmedAnimation = 0;
bool gAnimateNextWindow = false;
const void *gHoverMenu = nullptr;
int32 gHoverItem = 0;
uInt32 gHoverStart = 0;

constexpr MenuColors kMenuColorDefaults{0x000000, 0xFFFFFF, 0xC8C8BF, 0x000000, 0x01000031, 0x01000032};
}  // namespace

void SetMenuCheckImage(ImageID image) {
  gCheckImage = image;
  gCheckRect = Rect{};
  if (!image) return;
  Rect r{};
  (void)IGetRect(image, &r);
  // A rectangle with top 10, left 20, bottom 22 and right 34 is stored as 0, 0, 12, 14.
  gCheckRect = Rect{0, 0, int16(r.bottom - r.top), int16(r.right - r.left)};
}

ImageID MenuCheckImage(void) { return gCheckImage; }

Rect MenuCheckImageRect(void) { return gCheckRect; }

// Callers get the live copy, so a change shows at the next drawing that reads it.
MenuColors *TheMenuColors(void) { return &gMenuColors; }
MenuColors *TheMenuColorDefaults(void) { return &gMenuColorDefaults; }

void SetDefaultMenuColors(void) {
  gMenuColors = kMenuColorDefaults;
  gMenuColorDefaults = kMenuColorDefaults;
}

uInt32 MenuPenColor(int32 which) { return gMenuPenColors[which ? 1 : 0]; }

void InitMenuMetrics(void) {
  int16 ascent = 0, descent = 0;
  // If the metrics cannot be read the height is 0 and MenuRowHeight answers 6; ascent 12 and
  // descent 3 give rows of 21.
  if (TGetFontMetrics(gSystemFont, &ascent, &descent, nullptr) == 0) {
    gMenuTextHeight = ascent + descent;
  } else {
    gMenuTextHeight = 0;
  }
  SetDefaultMenuColors();
  gMenuPenColors[0] = 0x000000;
  gMenuPenColors[1] = 0xFFFFFF;
}

int32 MenuTextHeight(void) { return gMenuTextHeight; }

int32 MenuRowHeight(void) { return gMenuTextHeight + 6; }

void TypeAheadAddChar(uInt8 c, uInt32 now) {
  // The pause is measured before the key time is renewed. Keys exactly 1000 ms apart still extend
  // the prefix; 1001 starts a new one.
  if (!gTypeAheadStarted || MillisecCmp(now, gTypeAheadLastKey) > kTypeAheadPause) gTypeAhead[0] = 0;
  gTypeAheadStarted = true;
  gTypeAheadLastKey = now;
  if (gTypeAhead[0] < 255) gTypeAhead[++gTypeAhead[0]] = c;
}

ConstPStr TypeAheadPrefix(void) { return gTypeAhead; }

void TypeAheadReset(void) {
  gTypeAhead[0] = 0;
  gTypeAheadStarted = false;
}

void MenuArmAnimation(void) {
  gArmedAnimation = MenuAnimationFlags();
  gAnimateNextWindow = gArmedAnimation != 0;
}

int32 MenuArmedAnimationFlags(void) { return gArmedAnimation; }
bool MenuNextWindowAnimated(void) { return gAnimateNextWindow; }

void MenuClearAnimation(void) {
  gArmedAnimation = 0;
  gAnimateNextWindow = false;
}

void MenuHoverRestart(const void *menu, int32 item, uInt32 now) {
  gHoverMenu = menu;
  gHoverItem = item;
  gHoverStart = now;
}

bool MenuHoverOpenDue(const void *menu, int32 item, uInt32 now) {
  // The same item number in another menu counts as a different item.
  if (gHoverMenu != menu || gHoverItem != item) {
    MenuHoverRestart(menu, item, now);
    return false;
  }
  // A rest begun at 1000 is not due at 1400 but is at 1401, and stays due until a restart.
  return MillisecCmp(now, gHoverStart) > kSubmenuHoverMs;
}

void MenuHoverReset(void) { MenuHoverRestart(nullptr, 0, 0); }

int32 MenuTextWidth(const uInt8 *bytes, int32 length, FontIndex font) {
  if (length <= 0 || !bytes) return 0;
  TextSize size{};
  TTextSize(bytes, length, font, &size);
  return size.width;
}
