// The engine palette on the screen: the root window realizes it when the
// system palette changes or the engine's windows may take it, and engine
// windows hand those messages on to the OS windows inside them.
#pragma once

#include "platform/window/window.h"
#include "zr/types.h"

constexpr platform::UINT kQueryNewPalette = 0x030F;
constexpr platform::UINT kPaletteChanged = 0x0311;  // wParam: the window that changed it

// The root window's answer to both messages: realizes the palette in its
// own device context and, when colours changed (or the engine may take the
// palette), invalidates every shown window.
platform::LRESULT WRootPaletteMessage(platform::HWND root, platform::UINT message, platform::WPARAM changing);
// Activation of a document window drops the background realization, and
// the application's activation the record of a realization.
void WClearPaletteBackground(void);
void WClearPaletteRealized(void);
// Set while the engine's palette was last realized in the background (for
// another application); cleared when the engine's windows are activated.
int32 WPaletteInBackground(void);
// Set when the engine realized its palette in the foreground with changes.
int32 WPaletteRealized(void);
