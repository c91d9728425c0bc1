// The shadow pixmap and the note of the last shadowed playback.
#include "draw/pictures/picture_shadow.h"

namespace {
constexpr int32 kShadowDepth = 32;
PictShadowReport gLastShadow{};
}  // namespace

MgErr PictShadowPixmap(WindHandle window, const Rect *rect, ImageID *out) {
  return ICreatePixmap(window, rect, kShadowDepth, out, 0);
}

PictShadowReport PictLastShadow(void) { return gLastShadow; }

void PictShadowForget(void) { gLastShadow = PictShadowReport{}; }

void PictShadowNote(bool used, double scale, const Rect &rect) {
  gLastShadow = PictShadowReport{used ? 1 : 0, scale, rect, 0};
}

void PictShadowCopies(int32 copies) { gLastShadow.copies = copies; }
