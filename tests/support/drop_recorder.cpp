/*
 * Logs what drags onto test windows deliver. MakeDropWindow registers RecordDrop as the drop
 * procedure of the window it makes, and RecordDrop copies the event's data out of the drag handle
 * and appends it to the one list behind Seen. Windows share that list, so call Clear between drags
 * that must be told apart.
 */
#include "tests/support/drop_recorder.h"

#include "platform/window/window.h"
#include "zr/drag_drop.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/window_ops.h"

namespace drop_recorder {
namespace {
int32 RecordDrop(WEventRec *event, intptr_t) {
  SeenDrop seen{event->kind, event->GetI32(kDragScreenOffset), {}, {}};
  auto handle = static_cast<DragHandle>(event->GetPtr(kDragHandleOffset));
  const int32 kind = event->GetI32(kDragKindOffset);
  if (handle && DragBuildFlavorList(handle, kind) == kErrNone) {
    const int32 count = DragGetItemCount(handle, kind);
    for (int32 i = 0; i < count; ++i) {
      Path path = nullptr;
      if (DragItemIsFile(handle, i) && DragGetItemPath(handle, i, &path, kind) == kErrNone) {
        char text[512];
        // A path whose text comes back with no length is kept as an empty string, so the file
        // still counts in paths.
        const int32 length = FPathToCText(path, text, sizeof text);
        seen.paths.push_back(length > 0 ? std::string(text, size_t(length)) : "");
      }
      // Tested apart from the lookup's result, so a path set by a failed call is disposed too.
      if (path) (void)FDisposePath(path);
    }
    LStrHandle text = nullptr;
    if (DragGetItemText(handle, &text, kind) == kErrNone && text)
      seen.text.assign(reinterpret_cast<const char *>(LStrBuf(*text)), size_t(LStrLen(*text)));
    if (text) (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
  }
  Seen().push_back(seen);
  return 0;
}

int32 IgnoreEvents(WEventRec *, intptr_t) { return 0; }
}  // namespace

std::vector<SeenDrop> &Seen() {
  static std::vector<SeenDrop> seen;
  return seen;
}

void Clear() { Seen().clear(); }

WindHandle MakeDropWindow(int *originX, int *originY) {
  const Rect place{40, 50, 100, 150};
  const WindHandle window = WCreate(kWStyleDocument, nullptr, IgnoreEvents, &place, 0, 1, 0);
  if (!window) return 0;
  platform::POINT origin{0, 0};
  (void)platform::ClientToScreen(WGetHWND(window), &origin);
  *originX = origin.x;
  *originY = origin.y;
  WEnableDrops(window, RecordDrop);
  return window;
}
}  // namespace drop_recorder
