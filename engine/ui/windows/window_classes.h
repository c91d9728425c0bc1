// The three window classes of the engine's windows, their procedures, and
// the window property that ties an engine window to its record.
#pragma once

#include "platform/window/window.h"
#include "zr/events.h"

// "ZRFrame": the hidden root window. "ZRDChild": engine windows.
// "ZRMenuWnd": pop-up menus and floating modal frames.
extern const char kFrameClass[];
extern const char kDocumentClass[];
extern const char kMenuClass[];

platform::LRESULT ZRFrameProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                              platform::LPARAM lParam);
platform::LRESULT ZRDChildProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam);
platform::LRESULT ZRMenuWndProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                platform::LPARAM lParam);

// Registers the three classes, wide when the configuration key
// "useUnicode" is set (ANSI when the wide call fails), and formats the
// property name. Unregisters them again.
[[nodiscard]] MgErr WRegisterWindowClasses(void);
void WUnregisterWindowClasses(void);
// True when the classes were registered wide.
bool WClassesWide(void);
// The default window procedure that matches the registration.
platform::LRESULT WDefProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                           platform::LPARAM lParam);
// Sends the message on to each child OS window of the window.
void WForwardToChildren(platform::HWND os, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam);
// Makes a window of one of the classes, titled with UTF-8 text.
platform::HWND WCreateClassWindow(uint32_t exStyle, const char *className, const char *title, uint32_t style,
                                  const platform::RECT &frame, platform::HWND owner);

// The record kept on an OS window, and its setting and removal.
WindHandle WRecordProperty(platform::HWND window);
void WSetRecordProperty(platform::HWND window, WindHandle record);
void WRemoveRecordProperty(platform::HWND window);
