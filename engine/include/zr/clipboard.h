// Text exchanged with the system clipboard, and the notice that another
// program changed it: event kind 31 to the root window, so that the
// engine's own clipboard can take the new content. Main thread only.
#pragma once

#include "zr/events.h"
#include "zr/images.h"
#include "zr/strings.h"
#include "zr/text_record.h"
#include "zr/types.h"

// The kind of the event that tells the root window of another program's
// change of the clipboard.
constexpr int32 kClipboardChangedEventKind = 31;

// Puts the string's text (null: no text) on the clipboard, as wide text
// when it is Unicode text (the FF FE form) and as the code page's
// otherwise, its line ends made CR LF. An empty text changes nothing. 0; 2
// without memory or when the clipboard cannot be had; a conversion's error.
[[nodiscard]] MgErr TSetClipboard(LStrHandle text);
// A text record's text on the clipboard as TSetClipboard puts it: 1 for a
// record without text. Runs in plain fonts among Unicode runs are turned
// Unicode first.
[[nodiscard]] MgErr TXPutTextOnClipboard(TextRecHandle record);
// The clipboard's text in the handle (resized), line ends made LF: wide
// text with a unit above 127 in the FF FE form when the configuration key
// "useUnicode" is set, else the code page's text. 0; 42 when the clipboard
// cannot be opened or holds no text; then the handle holds the empty
// string (2 when even that cannot be made).
[[nodiscard]] MgErr TGetClipboard(LStrHandle text);
// What the clipboard holds for the engine: 1 text (in a new handle at
// *text), 2 a picture (at *image), 0 nothing it can take.
int32 WGetExternalClipboard(ImageID *image, LStrHandle *text);
// Sends kind 31 to the root window when the clipboard changed since the
// engine last read or wrote it.
void WCheckClipboardChanged(void);
// Dispatches a kind-31 event to the window; a null window is reported.
void WSendClipboardEvent(WindHandle window);

// The clipboard watcher, made and ended with the window system: it follows
// the system's sequence number, or, where the system has none, joins the
// viewer chain with the root OS window.
void WClipboardWatcherStart(void);
void WClipboardWatcherStop(void);
// Whether the clipboard changed since the watcher was marked current.
bool WClipboardChanged(void);
void WClipboardMarkCurrent(void);
// The root OS window's share of the viewer chain: WM_DRAWCLIPBOARD and
// WM_CHANGECBCHAIN. False for any other message.
bool WClipboardRootMessage(uInt32 message, uintptr_t wParam, intptr_t lParam);
