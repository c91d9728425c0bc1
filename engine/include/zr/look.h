// The system look's switches and the themed look's widgets, as the window
// manager draws with them. Every themed routine takes engine coordinates
// and answers 1 when the theme service drew the widget, 0 when it did not
// (no service, class not open, or the call failed): the caller then draws
// the classic look.
#pragma once

#include <cstdint>

#include "zr/geometry.h"
#include "zr/types.h"

// 1 while the operating system's visual styles are in use.
int32 DUsingVisualStyles(void);

// The theme service: bound once at start-up, its classes reopened on each
// theme change, unloaded at shutdown.
int32 ThemeLoad(void);
int32 ThemeOpenClasses(void);
void ThemeCloseClasses(void);
int32 ThemeBound(void);
void ThemeUnload(void);
int32 ThemeIsActive(void);
// Recomputes DUsingVisualStyles from ThemeIsActive.
void ThemeRefreshVisualStyles(void);
// Asks the next ThemePushButton to draw the defaulted button.
void ThemeSetDefaultButton(void);

int32 ThemeScrollArrow(const Rect *rect, int32 arrow, int32 disabled, int32 pressed);
int32 ThemeScrollThumb(const Rect *rect, int32 vertical, int32 disabled, int32 pressed);
int32 ThemeScrollTrack(const Rect *thumb, const Rect *track, int32 vertical, int32 beforePressed, int32 afterPressed);
int32 ThemeScrollPart(const Rect *thumb, const Rect *track, int32 vertical, int32 disabled, int32 thumbPressed,
                      int32 beforePressed, int32 afterPressed);
int32 ThemePushButton(const Rect *rect, int32 pressed);
int32 ThemeRadio(const Rect *rect, int32 dimmed, int32 checked);
int32 ThemeCheckBox(const Rect *rect, int32 dimmed, int32 checked);
int32 ThemeGroupBox(const Rect *rect);
int32 ThemeComboButton(const Rect *rect, int32 pressed);
int32 ThemeTabItem(const Rect *rect, int32 disabled, int32 selected);
// dc 0: the port's; clip (device coordinates) may be null.
int32 ThemeTabPane(const Rect *rect, uintptr_t dc, const Rect *clip);
int32 ThemeEditField(const Rect *rect, int32 disabled, int32 selected, int32 focused, int32 readOnly);
int32 ThemeSizeBox(const Rect *rect, int32 rightAligned);
int32 ThemeSpin(const Rect *rect, int32 vertical, int32 first, int32 disabled, int32 pressed);
int32 ThemeTrackThumb(const Rect *rect, int32 pointed, int32 orientation, int32 firstSide, int32 pressed,
                      int32 disabled);
int32 ThemeTrack(const Rect *rect, int32 vertical);
int32 ThemeTickColor(const Rect *rect, int32 vertical);
int32 ThemeProgressBar(const Rect *rect, int32 vertical);
int32 ThemeProgressChunks(const Rect *rect, int32 vertical);
int32 ThemeTreeGlyph(const Rect *rect, int32 open);
