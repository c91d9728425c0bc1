// The system clipboard as the engine's window code uses it: a window opens
// it, empties it (becoming its owner), puts data on it in formats, and
// closes it; any window may read what is there while it holds it open.
//
// Text is exchanged in three formats, each NUL-terminated: CF_TEXT (the
// engine's code page), CF_OEMTEXT (code page 437) and CF_UNICODETEXT
// (UTF-16 in machine order). Whichever of them was put on, the other two
// can be read: they are made from it when first asked for. Data given by
// another program need not end in NUL; it is read up to its size.
//
// The picture formats (CF_BITMAP, CF_PALETTE, CF_ENHMETAFILE) hold handles
// of this process's drawing objects; they stay in the process and are
// never offered to other programs. The clipboard owns what is put on it
// and frees it when the clipboard is emptied.
//
// Every change raises the sequence number once, when the clipboard is
// closed, and is announced to the first window of the viewer chain with
// WM_DRAWCLIPBOARD (sent; each viewer passes it on to the next).
#pragma once

#include <cstdint>

#include "platform/clipboard/global_memory.h"
#include "platform/window/window.h"

namespace platform {
using HANDLE = uint32_t;  // a global memory block, or a drawing object's handle

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_OEMTEXT = 7;
constexpr UINT CF_PALETTE = 9;
constexpr UINT CF_UNICODETEXT = 13;
constexpr UINT CF_ENHMETAFILE = 14;

// Sent to the first viewer when the clipboard changed.
constexpr UINT WM_DRAWCLIPBOARD = 0x0308;
// Sent along the chain when a viewer leaves it: wParam the window that
// leaves, lParam the window after it.
constexpr UINT WM_CHANGECBCHAIN = 0x030D;

// Opens the clipboard for the window (0: for no window) on the calling
// thread; false while another window or thread holds it open.
[[nodiscard]] bool OpenClipboard(HWND window);
// Closes it; false when the calling thread had not opened it.
bool CloseClipboard();
// Frees what the clipboard holds and makes the opener its owner; false
// when the calling thread has not opened it.
bool EmptyClipboard();
// Puts the data on in the format, replacing what that format held; the
// clipboard owns it from then on. A text format's data is a global memory
// block; a picture format's the drawing object. Answers the data, or 0
// (the data still the caller's) when the calling thread has not opened the
// clipboard or the data is 0.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The data in the format, owned by the clipboard; 0 when the calling thread
// has not opened the clipboard or nothing is there in or for the format.
HANDLE GetClipboardData(UINT format);
// Whether data in the format can be read (a text format also when another
// text format is there). Needs no open clipboard.
bool IsClipboardFormatAvailable(UINT format);
// The window that last emptied the clipboard (0: none, or another program).
HWND GetClipboardOwner();
// Raised once for every change of the clipboard's content.
uint32_t GetClipboardSequenceNumber();

// The viewer chain: SetClipboardViewer puts the window first and answers
// the window that was first (the one the new viewer passes messages on
// to); the window is sent WM_DRAWCLIPBOARD at once. ChangeClipboardChain
// takes the window out: when it was first the next one becomes first,
// otherwise WM_CHANGECBCHAIN goes to the first viewer to be passed along.
HWND SetClipboardViewer(HWND window);
bool ChangeClipboardChain(HWND remove, HWND next);

// GetClipboardSequenceNumber as a caller binds it at run time: null while
// it is hidden. Tests hide it to run a caller's way for systems without it.
using ClipboardSequenceProc = uint32_t (*)();
ClipboardSequenceProc FindClipboardSequenceNumber();
void HideClipboardSequenceNumber(bool hidden);
}  // namespace platform
