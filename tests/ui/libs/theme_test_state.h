// What the recording theme service shares with the tests that load it:
// each drawing call it recorded, and the switches that make a class fail
// to open or a call fail.
#pragma once

#include <cstdint>

struct ThemeTestRect {
  int32_t left, top, right, bottom;
};

struct ThemeTestCall {
  int32_t theme;  // the class's position in the open order, from 1
  uint32_t dc;
  int32_t part, state;
  ThemeTestRect rect;
  int32_t clipped;
  ThemeTestRect clip;
};

struct ThemeTestState {
  int32_t failOpenOf;  // the class number (from 1) whose opening fails; 0 none
  int32_t failDraws;   // draws fail with this status when negative
  int32_t active, appThemed;
  int32_t intStatus, chunk, space;
  int32_t colourStatus;
  uint32_t colour;
  int32_t opened, closed;
  int32_t calls;
  ThemeTestCall call[256];
  char16_t openedNames[16][16];
};

// Class numbers as the library hands them out: the open order, from 1.
enum ThemeTestClass {
  kThemeTestProgress = 1,
  kThemeTestTrackbar,
  kThemeTestScrollbar,
  kThemeTestButton,
  kThemeTestCombobox,
  kThemeTestExplorerbar,
  kThemeTestTab,
  kThemeTestEdit,
  kThemeTestSpin,
  kThemeTestTreeview
};
