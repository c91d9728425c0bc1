// Constructors of the image kinds that are not loaded from resources:
// pixmaps, sub-images, metafiles, printer and window ports, procedural
// pictures and pixmaps around a bitmap. Each takes an entry of the table
// and answers its ImageID through *out, which is 0 whenever the result is
// not 0. Records are made before the entry is taken, so that a failure
// never leaves an entry half filled.
#include "draw/images/image_entries.h"
#include "editor/printer_port_record.h"
#include "platform/gdi/gdi.h"
#include "platform/metafile.h"
#include "zr/debug.h"
#include "zr/draw_port.h"
#include "zr/memory.h"
#include "zr/window_ops.h"

namespace {
// Takes an entry for the made record, or disposes the record: 0 or the
// table-full error.
MgErr TakeEntry(int32 kind, int32 flags, UHandle record, uintptr_t w2, ImageID *out, MgErr full) {
  const int32 index = INewEntry(kind, flags, reinterpret_cast<uintptr_t>(record), w2);
  if (!index) {
    AZDisposeHandle(record);
    return full;
  }
  *out = index;
  return kErrNone;
}

UHandle NewPixmapRecord(const Rect &bounds, int32 depth) {
  UHandle record = AZNewHClr(sizeof(PixmapRecord));
  if (!record) return nullptr;
  PixmapRecord *pixmap = reinterpret_cast<PixmapRecord *>(*record);
  pixmap->bounds = bounds;
  pixmap->depth = depth;
  return record;
}

// Planes times bits a pixel of a bitmap, 0 when it is none.
int32 BitmapDepth(platform::HBITMAP bitmap, int32 *width, int32 *height) {
  platform::BITMAP info{};
  if (platform::GetObject(bitmap, sizeof info, &info) != int(sizeof info)) return 0;
  *width = info.bmWidth;
  *height = info.bmHeight;
  return int32(info.bmPlanes) * info.bmBitsPixel;
}

// A bitmap compatible with the port's context (a memory context when the
// port has none).
platform::HBITMAP CompatibleBitmap(int32 width, int32 height) {
  if (gPort.hdc) return platform::CreateCompatibleBitmap(platform::HDC(gPort.hdc), width, height);
  const platform::HDC screen = platform::CreateCompatibleDC(0);
  const platform::HBITMAP bitmap = platform::CreateCompatibleBitmap(screen, width, height);
  (void)platform::DeleteDC(screen);
  return bitmap;
}
}  // namespace

MgErr ICreatePixmap(WindHandle window, const Rect *rect, int32 depth, ImageID *out, int32 flags) {
  if (!out) return kErrArg;
  *out = 0;
  if (!rect) return kErrArg;
  const int32 width = rect->right - rect->left, height = rect->bottom - rect->top;
  platform::HBITMAP bitmap = 0;
  if (depth != 0) {
    bitmap = platform::CreateBitmap(width, height, 1, uInt32(depth), nullptr);
  } else {
    depth = WGetDepth(window ? window : IGetPortWindow());
    bitmap = CompatibleBitmap(width, height);
    int32 madeWidth = 0, madeHeight = 0;
    if (bitmap) depth = BitmapDepth(bitmap, &madeWidth, &madeHeight);
  }
  if (!bitmap) return kErrNoImageRecord;
  const UHandle record = NewPixmapRecord(*rect, depth);
  const MgErr err =
      record ? TakeEntry(kPixmapImage, flags | kImageOwned, record, bitmap, out, kErrNoImageRecord) : kErrNoImageRecord;
  if (err != kErrNone) (void)platform::DeleteObject(bitmap);
  return err;
}

MgErr IPixmapFromBitmap(uintptr_t bitmap, ImageID *out) {
  if (!out) return kErrArg;
  *out = 0;
  int32 width = 0, height = 0;
  const int32 depth = BitmapDepth(platform::HBITMAP(bitmap), &width, &height);
  if (depth == 0) return kErrNoImageRecord;
  const UHandle record = NewPixmapRecord(Rect{0, 0, int16(height), int16(width)}, depth);
  if (!record) return kErrNoImageRecord;
  return TakeEntry(kPixmapImage, kImageOwned, record, bitmap, out, kErrMemFull);
}

MgErr ICreateSubImage(ImageID parent, const Rect *rect, ImageID *out) {
  if (!out) return kErrArg;
  *out = 0;
  (void)IValidEntry(parent);
  if (!rect) return kErrArg;
  // Width and height are kept in signed bytes: 128 and more read back
  // negative.
  const uInt32 w1 = (uInt32(parent) & 0xFFFF) | uInt32(uInt16(rect->left)) << 16;
  const uInt32 w2 = uInt32(uInt16(rect->top)) | uInt32(uInt8(rect->right - rect->left)) << 16 |
                    uInt32(uInt8(rect->bottom - rect->top)) << 24;
  *out = INewEntry(kSubImage, 0, w1, w2);
  return *out ? kErrNone : kErrMemFull;
}

MgErr ICreatePCMetaFile(WindHandle window, int32 depth, uintptr_t metafile, ImageID *out, const Rect *rect) {
  if (!out) return kErrArg;
  *out = 0;
  if ((metafile != 0) == (rect != nullptr)) {
    DWarn("ICreatePCMetaFile arg error");
    return kErrArg;
  }
  Rect bounds{0, 0, 0, 0};
  if (metafile) {
    platform::ENHMETAHEADER header{};
    if (platform::GetEnhMetaFileHeader(platform::HENHMETAFILE(metafile), sizeof header, &header))
      bounds = Rect{int16(header.rclBounds.top), int16(header.rclBounds.left), int16(header.rclBounds.bottom),
                    int16(header.rclBounds.right)};
  } else {
    bounds = Rect{rect->top, rect->left, int16(rect->bottom + 1), int16(rect->right + 1)};
  }
  bounds = Rect{0, 0, int16(bounds.bottom - bounds.top), int16(bounds.right - bounds.left)};
  if (DEmptyRect(&bounds)) return kErrNoImageRecord;
  const UHandle info = AZNewHClr(sizeof(PictInfo));
  if (!info) return kErrNoImageRecord;
  PictInfo *pict = reinterpret_cast<PictInfo *>(*info);
  pict->bounds = bounds;
  pict->depth = depth ? depth : WGetDepth(window);
  *out = INewEntry(kEMFImage, kImageOwned, metafile, reinterpret_cast<uintptr_t>(info));
  if (*out) return kErrNone;
  AZDisposeHandle(info);
  return kErrMemFull;
}

MgErr ICreateMetaOrPixmap(WindHandle window, int32 depth, Rect *rect, ImageID *out, int32 pixmap) {
  if (!pixmap) return ICreatePCMetaFile(window, depth, 0, out, rect);
  if (rect) DOffsetRect(rect, int16(-rect->left), int16(-rect->top));
  return ICreatePixmap(window, rect, depth, out, 0);
}

MgErr ICreatePrinterImage(WindHandle window, int32 depth, File value, ImageID *out, UHandle printRecord) {
  if (!out) return kErrArg;
  *out = 0;
  const UHandle record = NewPrinterPortRecord(depth ? depth : WGetDepth(window), value, printRecord);
  if (!record) return kErrNoImageRecord;
  return TakeEntry(kPrinterImage, 0, record, 0, out, kErrMemFull);
}

MgErr ICreateWindowImage(ImageID *out, WindHandle window) {
  if (!out) return kErrArg;
  *out = INewEntry(kWindowImage, 0, uintptr_t(uInt32(window)));
  return *out ? kErrNone : kErrMemFull;
}

MgErr ICreateProcImage(ProcImageProc proc, int32 data, ImageID *out) {
  if (!out) return kErrArg;
  *out = INewEntry(kProcImage, 0, reinterpret_cast<uintptr_t>(proc), uintptr_t(uInt32(data)));
  return *out ? kErrNone : kErrMemFull;
}
