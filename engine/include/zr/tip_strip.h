// The tip strip: the one small note window, in the system's tool-tip
// colours, that explains the object under the mouse. It is placed beside
// its anchor inside the work area of the anchor's monitor and hides on any
// mouse activity over it, on its time-out (the root window's timer -2) or
// when its caller hides it. Main thread only.
#pragma once

#include "zr/geometry.h"
#include "zr/strings.h"
#include "zr/types.h"

// Shows the text beside the anchor (global coordinates), keeping clear of
// the keep-clear rect when one is given, for timeoutMs milliseconds (-1:
// until hidden). A strip already shown is hidden first. 0, also without
// showing anything while a pop-up menu is tracked or while manager setting
// 9 is 0; 1 for a null text or anchor; 2 when the window cannot be made.
ZR_EXPORT MgErr ShowTipStrip(ConstPStr text, const Rect *anchor, const Rect *keepClear, int32 timeoutMs);
// Runs the hide hook, destroys the strip's window and kills the root
// window's timer -2; 1 when a strip was shown.
ZR_EXPORT Bool32 HideTipStrip(void);
// Replaces the text of a shown strip when it differs, resizing the strip
// around its centre when its size changes, and redraws it: 0.
ZR_EXPORT MgErr SetTipStripText(ConstPStr text);
ZR_EXPORT Bool32 IsTipStripShown(void);
// A function run before the strip's window is destroyed (null: none).
typedef void (*TipStripHideHook)(void);
void SetTipStripHideHook(TipStripHideHook hook);
