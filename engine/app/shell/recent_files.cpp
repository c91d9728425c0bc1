// The recent-files list, as far as it is kept yet: the latest VI path
// opened, copied.
#include "zr/app.h"
#include "zr/path.h"

namespace {
Path gLatest;
}  // namespace

void RecentFilesAdd(Path path) {
  if (!path) return;
  Path copy = FEmptyPath(nullptr);
  if (!copy || FPathCpy(copy, path) != kErrNone) {
    if (copy) FDisposePath(copy);
    return;  // a full memory only costs the entry
  }
  RecentFilesClear();
  gLatest = copy;
}

Path RecentFilesLatest(void) { return gLatest; }

void RecentFilesClear(void) {
  if (gLatest) FDisposePath(gLatest);
  gLatest = nullptr;
}
