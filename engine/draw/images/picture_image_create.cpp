// Picture images (kind 9): a picture handle (recorded drawing calls) with
// a PictInfo of its bounds, depth and count of tool records. A given
// handle is taken as it is, its length word trimmed to what the handle
// holds; without one the picture starts empty (a length word of 0).
#include "draw/images/image_entries.h"
#include "draw/pictures/picture_records.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/window_ops.h"

namespace {
// The size of a picture handle of the zone the flags name; -1 when it is
// not a handle of that zone.
int32 PictureHandleSize(UHandle picture, int32 flags) {
  if (flags & kImageAZPict) return AZIsHandle(picture) ? AZGetHandleSize(picture) : -1;
  return DSIsHandle(picture) ? DSGetHandleSize(picture) : -1;
}

// Counts the pen and font tool records, trimming a length word that
// claims more than the handle holds.
int32 CountTools(UHandle picture, int32 size) {
  int32 length = 0;
  std::memcpy(&length, *picture, kPictLengthWord);
  if (size - kPictLengthWord < length) {
    DInternalWarn("ICreatePict:: handleSize is smaller than indicated picture size");
    length = size - kPictLengthWord;
    std::memcpy(*picture, &length, kPictLengthWord);
  }
  int32 tools = 0;
  PictRecordReader records(*picture, size);
  while (records.Next())
    if (records.opcode() == kOpNewPen || records.opcode() == kOpNewFont) ++tools;
  if (records.overran())
    DPrintf("ICreatePict: pictDataSize<0...  opcode=%d dataSize=%d(+6)\t pictSize=%d", int(records.opcode()),
            int(records.size()), int(length));
  return tools;
}
}  // namespace

MgErr ICreatePict(WindHandle window, const Rect *rect, int32 depth, UHandle picture, int32 flags, ImageID *out) {
  if (!out) return kErrArg;
  *out = 0;
  const int32 size = picture ? PictureHandleSize(picture, flags) : 0;
  if (picture && size < kPictLengthWord) return kErrArg;
  const UHandle info = AZNewHClr(sizeof(PictInfo));
  if (!info) return kErrNoImageRecord;
  PictInfo *pict = reinterpret_cast<PictInfo *>(*info);
  pict->bounds = rect ? *rect : Rect{0, 0, 0, 0};
  pict->depth = depth ? depth : WGetDepth(window);
  pict->toolCount = picture ? CountTools(picture, size) : 0;
  const bool made = !picture;
  if (made && !(picture = AZNewHClr(kPictLengthWord))) {
    AZDisposeHandle(info);
    return kErrNoImageRecord;
  }
  const int32 entryFlags = (flags & ~kImageAZPict) | kImageOwned | (gPort.printing ? kImagePrinted : 0);
  *out = INewEntry(kPictureImage, entryFlags, reinterpret_cast<uintptr_t>(picture), reinterpret_cast<uintptr_t>(info));
  if (*out) return kErrNone;
  AZDisposeHandle(info);
  if (made) AZDisposeHandle(picture);
  return kErrMemFull;
}
