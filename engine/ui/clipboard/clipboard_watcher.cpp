// The clipboard watcher tells whether the clipboard changed since the
// engine last read or wrote it. Where the system offers a sequence number
// (bound at run time, as old systems lack it) the watcher keeps the number
// it saw last; otherwise the root OS window joins the viewer chain and
// each WM_DRAWCLIPBOARD of a change made by another program sets a flag.
#include "platform/clipboard/clipboard.h"
#include "ui/ui_internal.h"
#include "zr/clipboard.h"

namespace {
struct ClipboardWatcher {
  platform::ClipboardSequenceProc sequence = nullptr;  // null: viewer mode
  uint32_t seen = 0;  // sequence mode: the number seen last; viewer mode: the changed flag
  platform::HWND nextViewer = 0;
  bool started = false;
};
ClipboardWatcher gClipWatcher;
}  // namespace

void WClipboardWatcherStart(void) {
  gClipWatcher = ClipboardWatcher{};
  gClipWatcher.started = true;
  gClipWatcher.sequence = platform::FindClipboardSequenceNumber();
  if (gClipWatcher.sequence) {
    // One less than now, so that the first test reports a change.
    gClipWatcher.seen = gClipWatcher.sequence() - 1;
    return;
  }
  gClipWatcher.seen = 1;
  gClipWatcher.nextViewer = platform::SetClipboardViewer(WRootOSWindow());
}

void WClipboardWatcherStop(void) {
  if (gClipWatcher.started && !gClipWatcher.sequence)
    (void)platform::ChangeClipboardChain(WRootOSWindow(), gClipWatcher.nextViewer);
  gClipWatcher = ClipboardWatcher{};
}

bool WClipboardChanged(void) {
  if (gClipWatcher.sequence) return gClipWatcher.sequence() != gClipWatcher.seen;
  return gClipWatcher.seen != 0;
}

void WClipboardMarkCurrent(void) { gClipWatcher.seen = gClipWatcher.sequence ? gClipWatcher.sequence() : 0; }

bool WClipboardRootMessage(uInt32 message, uintptr_t wParam, intptr_t lParam) {
  if (message == platform::WM_DRAWCLIPBOARD) {
    if (gClipWatcher.nextViewer) (void)platform::SendMessage(gClipWatcher.nextViewer, message, wParam, lParam);
    if (WRootWindowHandle() && platform::GetClipboardOwner() != WRootOSWindow()) gClipWatcher.seen = 1;
    return true;
  }
  if (message == platform::WM_CHANGECBCHAIN) {
    if (platform::HWND(wParam) == gClipWatcher.nextViewer) {
      gClipWatcher.nextViewer = platform::HWND(lParam);
    } else if (gClipWatcher.nextViewer) {
      (void)platform::SendMessage(gClipWatcher.nextViewer, message, wParam, lParam);
    }
    return true;
  }
  return false;
}
