// The least form of the list of open dialogs, which the dialog services
// replace.
// The engine's open dialogs, each with the procedure that closes it. No
// dialog window can be shown yet, so the list stays empty unless a caller
// registers a dialog it opened (and unregisters it when it closes); at
// shutdown every dialog still open is closed before the VIs go. Kept on
// the main thread.
#include <utility>
#include <vector>

#include "zr/editor.h"
#include "zr/errors.h"

namespace {
std::vector<std::pair<DialogCloseProc, void *>> &Dialogs() {
  static std::vector<std::pair<DialogCloseProc, void *>> dialogs;
  return dialogs;
}
}  // namespace

MgErr RegisterOpenDialog(DialogCloseProc close, void *dialog) {
  if (!close) return kErrArg;
  Dialogs().emplace_back(close, dialog);
  return kErrNone;
}

void UnregisterOpenDialog(void *dialog) {
  std::erase_if(Dialogs(), [dialog](const auto &entry) { return entry.second == dialog; });
}

void CloseOpenDialogs(void) {
  // A closing dialog may close others too: take one at a time, last
  // opened first.
  while (!Dialogs().empty()) {
    const auto [close, dialog] = Dialogs().back();
    Dialogs().pop_back();
    close(dialog);
  }
}

int32 OpenDialogCount(void) { return int32(Dialogs().size()); }
