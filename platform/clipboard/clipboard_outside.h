// The clipboard's edge toward other programs: a display that shares the
// clipboard with them (the X server's CLIPBOARD selection) hands in what
// another program put there and learns when the engine put something new.
// The headless test kit uses the same entry to play another program.
#pragma once

#include <cstddef>
#include <string>

#include "platform/clipboard/clipboard.h"
#include "platform/memory/pool.h"

namespace platform {
struct ClipboardItem {
  UINT format;   // a text format
  HGLOBAL data;  // the clipboard's once taken
};

// Another program took the clipboard: its content becomes the items (none:
// the clipboard is empty), its owner no window of the engine, the sequence
// number is raised and the viewer chain told. False, nothing changed and
// the items' blocks still the caller's, for an item of a picture format or
// without a block, or while a window of the engine holds the clipboard
// open.
bool ClipboardTakenByOtherProgram(const ClipboardItem *items, size_t count);

// Called on the closing thread after a window of the engine changed the
// clipboard; null for none.
using ClipboardChangeListener = void (*)();
void SetClipboardChangeListener(ClipboardChangeListener listener);

// The clipboard's text as UTF-8, for another program; false when it holds
// no text. A window of the engine need not have it open.
bool ClipboardTextUtf8(PoolBytes *utf8);
}  // namespace platform
