// The image table: entries that name images of every kind. Only the table
// and its reservation are built yet; an entry of kind 13 belongs to the
// window system.
#include <new>
#include <vector>

#include "zr/draw.h"

namespace {
struct ImageEntry {
  int32 kind;  // 0: free
  uintptr_t value;
};

constexpr int32 kKindWindow = 13;
std::vector<ImageEntry> *gImages = nullptr;
}  // namespace

MgErr IInitImages(int32 count) {
  if (count < 0) return kErrArg;
  delete gImages;
  gImages = new (std::nothrow) std::vector<ImageEntry>();
  if (!gImages) return kErrMemFull;
  gImages->assign(size_t(count), ImageEntry{0, 0});
  return kErrNone;
}

void IShutdownImages(void) {
  delete gImages;
  gImages = nullptr;
}

MgErr IReserveEntry(ImageID *record, uintptr_t value) {
  if (!record) return kErrArg;
  if (!gImages) return kErrMemFull;
  // Entry 0 is never handed out: an ImageID of 0 means "no image".
  for (size_t i = 1; i < gImages->size(); ++i) {
    if ((*gImages)[i].kind == 0) {
      (*gImages)[i] = ImageEntry{kKindWindow, value};
      *record = ImageID(i);
      return kErrNone;
    }
  }
  return kErrMemFull;
}
