// The progress of a top-level load: the loaders report each item they
// load (action 1) and each folder they search (action 2); the progress
// counts the items and takes its title from the first one. The dialog
// that would show it (and let the user skip an item, go on without the
// missing ones or stop) needs dialogs, which the engine does not show
// yet: without one every answer is -1, go on.
#include <new>

#include "objheap/objheap_internal.h"
#include "zr/linker_load.h"
#include "zr/strings.h"
#include "zr/vi_search_path.h"

namespace {
constexpr char kSource[] = "linker";
constexpr int32 kNoAnswer = -1;

struct ProgressState {
  int32 items = 0;
  bool titled = false;
  uInt8 title[256] = {0};
};

ProgressState *gStarted;  // the state this file installed, while it runs

int32 LinkLoadProgressProc(void *state, int32 action, ConstPStr name, Path path, uInt32) {
  auto *progress = static_cast<ProgressState *>(state);
  if (!progress) return kNoAnswer;
  if (action != kLoadProgressLoading && action != kLoadProgressSearching) {
    OH_PRINTF("unknown action (%ld) in LoadProgressProc", long(action));
    return kNoAnswer;
  }
  if (!LoadProgressSilent() && (name || path) && !progress->titled) {
    progress->titled = true;
    if (name) {
      PStrCpy(progress->title, name);
    } else {
      OH_PRINTF("Either LoadProgress was not called or was called with no name.");
      progress->title[0] = 1;
      progress->title[1] = ' ';
    }
  }
  if (action == kLoadProgressLoading) ++progress->items;
  return kNoAnswer;  // without a dialog no answer can be pending
}
}  // namespace

int32 LoadProgressBegin(void) {
  if (LoadProgressState()) return 0;
  auto *state = new (std::nothrow) ProgressState;
  if (!state) return 0;
  if (LoadProgressInstall(LinkLoadProgressProc, state) != kErrNone) {
    delete state;
    return 0;
  }
  gStarted = state;
  return 1;
}

void LoadProgressEnd(int32 started) {
  if (!started || !gStarted) return;
  if (LoadProgressState() == gStarted) LoadProgressRemove();
  delete gStarted;
  gStarted = nullptr;
}

int32 LoadProgressItemCount(void) { return gStarted && LoadProgressState() == gStarted ? gStarted->items : 0; }

void LoadProgressTitle(PStr out) {
  if (gStarted && LoadProgressState() == gStarted) PStrCpy(out, gStarted->title);
  else out[0] = 0;
}
