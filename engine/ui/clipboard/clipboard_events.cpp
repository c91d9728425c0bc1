// What the engine's clipboard commands ask of the system clipboard: what
// it holds for them, and the kind-31 notice of another program's change.
#include "platform/clipboard/clipboard.h"
#include "ui/ui_internal.h"
#include "zr/clipboard.h"
#include "zr/debug.h"
#include "zr/image_clipboard.h"
#include "zr/memory.h"

namespace {
// Sorts what the system clipboard offers into text, picture or nothing, and fetches it for the
// engine. The clipboard is closed again after the formats are tested, because the text reader
// opens it for itself. Apart from that, a change noticed by the watcher is passed to the root
// window as an event.
enum ExternalKind : int32 { kExternalNothing = 0, kExternalText = 1, kExternalPicture = 2 };

ExternalKind ClipboardHolds() {
  ExternalKind kind = kExternalNothing;
  if (platform::OpenClipboard(WRootOSWindow())) {
    // Text is tested first, so a clipboard with both text and a bitmap counts as text.
    if (platform::IsClipboardFormatAvailable(platform::CF_TEXT) ||
        platform::IsClipboardFormatAvailable(platform::CF_OEMTEXT)) {
      kind = kExternalText;
    } else if (platform::IsClipboardFormatAvailable(platform::CF_BITMAP) ||
               platform::IsClipboardFormatAvailable(platform::CF_ENHMETAFILE)) {
      kind = kExternalPicture;
    }
    (void)platform::CloseClipboard();
  }
  // This runs even when the clipboard could not be opened, so that change is not reported again.
  WClipboardMarkCurrent();
  return kind;
}
}  // namespace

int32 WGetExternalClipboard(ImageID *image, LStrHandle *text) {
  DPrintf("Reading OS clipboard");
  if (text) *text = nullptr;
  switch (ClipboardHolds()) {
    case kExternalText: {
      if (!text) return kExternalNothing;
      auto fresh = reinterpret_cast<LStrHandle>(DSNewHandle(sizeof(int32)));
      if (!fresh) return kExternalNothing;
      (**fresh).cnt = 0;
      // The caller gets the new handle only on success; otherwise it is disposed here and *text
      // stays null.
      if (TGetClipboard(fresh) == kErrNone) {
        *text = fresh;
        return kExternalText;
      }
      (void)DSDisposeHandle(reinterpret_cast<UHandle>(fresh));
      return kExternalNothing;
    }
    case kExternalPicture: return IGetClipboard(image) == kErrNone ? kExternalPicture : kExternalNothing;
    case kExternalNothing: break;
  }
  return kExternalNothing;
}

void WCheckClipboardChanged(void) {
  // Testing does not mark the change as seen; WClipboardMarkCurrent does that.
  if (WClipboardChanged()) WSendClipboardEvent(kRootWindow);
}

void WSendClipboardEvent(WindHandle window) {
  if (!window) {
    DWarn("WSendClipboardEvent: no window");
    return;
  }
  WEventRec event{};
  event.kind = kClipboardChangedEventKind;
  event.window = window;
  event.source = kEventSourceEngine;
  (void)WSendEvent(&event);
}
