// Whether an image covers its rectangle completely (IIsSolid), and the
// mask of the pixels it covers. Procedural images answer for themselves;
// pixmaps, PNG and (unless they have transparency) MNG images are solid;
// any other image is drawn into a one-bit pixmap twice, over white and
// over black: a pixel that comes out black over white or white over black
// is covered.
//
// Other kinds than pixmaps are drawn through IDraw, which reaches the
// drawing of the image kinds (IDrawHost); a metafile is then played
// without its bitmap cache when the cache is rendering it.
#include <vector>

#include "draw/codecs/mng_image_object.h"
#include "draw/images/image_drawing.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"

namespace {
// A procedural image's answers: whether the solidity is settled (the
// result then 0), *solid set.
bool ProcAnswers(ImageID image, const Rect &rect, bool maskWanted, int32 *solid) {
  if (IProcImageMsg7(image, solid, &rect)) *solid = 0;
  if (*solid || !maskWanted) return true;
  (void)IProcImageGetValue(image, solid);
  return *solid != 0;
}

// The image drawn into the pixmap over a background, and the pixmap's
// one-bit rows read into the buffer (1: black).
MgErr DrawPass(ImageID pixmap, ImageID image, const Rect &rect, DColor background, DColor fore, DColor back,
               DColor foreBW, DColor backBW, uInt8 *rows, int32 rowBytes, int32 size) {
  Rect clip;
  DGetClipRect(&clip);
  ImagePortSave save{};
  IOpen(pixmap, &save);
  DSelectNormPen(background, background);
  DPaintRect(&rect);
  (void)IDraw(image, nullptr, &rect, fore, back, foreBW, backBW);
  (void)IClose(pixmap, &save);
  DSetClipRect(&clip);
  int32 depth = 1, row = rowBytes, bytes = size;
  Rect all{0, 0, 0, 0};
  return IGetHostBits(pixmap, 0, &depth, &all, &row, &bytes, rows, nullptr);
}

// Sets the bits of each row's last word past the width.
void SetPadding(uInt8 *rows, int32 width, int32 height, int32 rowBytes) {
  const int32 used = width % 16;
  if (used == 0) return;
  const uInt16 padding = uInt16(0xFFFF >> used);
  const int32 last = (width / 16) * 2;
  for (int32 y = 0; y < height; ++y) {
    uInt8 *word = rows + size_t(y) * size_t(rowBytes) + last;
    word[0] = uInt8(word[0] | padding >> 8);
    word[1] = uInt8(word[1] | (padding & 0xFF));
  }
}

bool AllSet(const uInt8 *rows, int32 size) {
  for (int32 i = 0; i < size; ++i)
    if (rows[i] != 0xFF) return false;
  return true;
}

// The passes over the one-bit pixmap: 0 or an error; *mask receives the
// covered pixels when the image is not solid and a mask is wanted.
MgErr DrawnSolidity(ImageID image, const Rect &rect, DColor fore, DColor back, DColor foreBW, DColor backBW,
                    UHandle *mask, int32 *solid) {
  const int32 width = rect.right - rect.left, height = rect.bottom - rect.top;
  ImageID pixmap = 0;
  if (const MgErr err = ICreatePixmap(IGetPortWindow(), &rect, 1, &pixmap, 0)) return err;
  MgErr err = kErrNone;
  int32 depth = 1, rowBytes = 0, size = 0;
  Rect all{0, 0, 0, 0};
  UHandle first = nullptr;
  std::vector<uInt8> second;
  do {
    if ((err = IGetHostBits(pixmap, 0, &depth, &all, &rowBytes, &size, nullptr, nullptr)) != kErrNone) break;
    if (int64_t(size) != int64_t(height) * rowBytes) {
      DWarn("dataSize not square");
      err = kErrArg;
      break;
    }
    // Bits of 16 MB or more are drawn all the same: the platform makes
    // bitmaps of any size.
    const int32 words = rowBytes / 2;
    if (words != width / 16 && words != width / 16 + 1) {
      DWarn("more than one extra word");
      err = kErrArg;
      break;
    }
    if (!(first = DSNewHandle(size_t(size)))) {
      err = kErrMemFull;
      break;
    }
    if ((err = DrawPass(pixmap, image, rect, kImageWhite, fore, back, foreBW, backBW, *first, rowBytes, size))) break;
    SetPadding(*first, width, height, rowBytes);
    if (AllSet(*first, size)) break;
    second.resize(size_t(size));
    if ((err = DrawPass(pixmap, image, rect, kImageBlack, fore, back, foreBW, backBW, second.data(), rowBytes, size)))
      break;
    SetPadding(second.data(), width, height, rowBytes);
    uInt8 *covered = *first;
    for (int32 i = 0; i + 1 < size; i += 2) {
      if (covered[i] == 0xFF && covered[i + 1] == 0xFF) continue;
      covered[i] = uInt8(covered[i] | ~second[size_t(i)]);
      covered[i + 1] = uInt8(covered[i + 1] | ~second[size_t(i) + 1]);
      if (covered[i] != 0xFF || covered[i + 1] != 0xFF) {
        *solid = 0;
        if (!mask) break;
      }
    }
  } while (false);
  if (err == kErrNone && !*solid && mask && first) {
    *mask = first;
    first = nullptr;
  }
  if (first) (void)DSDisposeHandle(first);
  (void)IRelease(pixmap);
  return err;
}
}  // namespace

MgErr IIsSolid(ImageID image, const Rect *rect, DColor fore, DColor back, DColor foreBW, DColor backBW, UHandle *mask,
               int32 *solid) {
  int32 ignored = 0;
  if (!solid) solid = &ignored;
  *solid = 0;
  if (mask) *mask = nullptr;
  if (!IGetPortWindow()) {
    DWarn("IIsSolid: no window");
    return kErrArg;
  }
  if (!image || !rect || DEmptyRect(rect)) return kErrNone;
  const ImageEntry *entry = IValidEntry(image);
  const int32 kind = entry->kind;
  if (kind == kProcImage && ProcAnswers(image, *rect, mask != nullptr, solid)) return kErrNone;
  if (!mask && fore == kDTransparent && back == kDTransparent) return kErrNone;
  *solid = 1;
  if (kind == kPixmapImage || kind == kPNGImage) return kErrNone;
  if (kind == kMNGImage) {
    if (const auto *mng = reinterpret_cast<const MNGImageObj *>(entry->words[0]); mng && mng->hasAlpha) *solid = 0;
    return kErrNone;
  }
  const MgErr err = DrawnSolidity(image, *rect, fore, back, foreBW, backBW, mask, solid);
  if (err != kErrNone) DPrintf("IIsSolid ERROR!!!!!!!!!!:%ld", long(err));
  return err;
}
