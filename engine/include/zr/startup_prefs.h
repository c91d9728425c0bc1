// The preferences read once at start-up into the settings of the engine,
// and the records that keep those whose owner reads them later.
#pragma once

#include "zr/path.h"
#include "zr/types.h"

// Settings of the configuration file kept for their owners, by token
// number: colour, boolean and integer tokens, and the mode chosen by a
// string token. A token never read holds 0.
constexpr int32 kShellTokenLimit = 415;
constexpr int32 kShellScaleCount = 4;  // tokens 171 to 174
constexpr int32 kShellLiteralCount = 40;
constexpr int32 kShellFolderCount = 2;  // tokens 242 and 244
struct ShellSettings {
  int32 tokens[kShellTokenLimit];
  float scales[kShellScaleCount];
  int32 literals[kShellLiteralCount];  // in the order of the literal key table
  Path folders[kShellFolderCount];     // NULL when not set; owned here
  // The display formats of new numeric indicators and controls
  // ("defaultIndicatorFormat", "defaultControlFormat"): NULL until the file
  // holds a usable numeric display format; owned here.
  LStrHandle indicatorFormat;
  LStrHandle controlFormat;
};
ShellSettings *TheShellSettings(void);

// The value read for a literal key of the start-up preferences (booleans
// as 0 or 1), 0 for a key that is not one of them or was not read.
int32 ShellLiteralSetting(const char *key);

void ReadStartupPreferences(void);
void FreeStartupPreferences(void);

// The drawing rows of the start-up preferences.
struct DrawingPrefs {
  Bool32 ditherBW;          // dither colour bitmaps on one-bit ports
  Bool32 ditherBWPrinting;  // the same while printing
  Bool32 printInColor;
  Bool32 compressPictures;  // PNG for loaded picture bitmaps (tokens 248 and 249 both on)
  Bool32 mngAnimate;
  int32 mngMinFrameDelay;  // milliseconds, 0 for none
};
DrawingPrefs *TheDrawingPrefs(void);
void LoadDrawingPrefs(void);
