// The front panel's images, loaded from the engine's resource chain at
// start-up and released at shutdown: the pixmap 129 cut into 100
// sub-images by the rectangle list 'Rct#' 129 (a big-endian i16 count,
// then {top, left, bottom, right} rects), the four panel cursors, the
// check mark of menus (installed as their default check image), the 680
// procedural images of the built-in control parts (made from the picture
// table in entry order), the 128 icon families 140 to 267, and the
// decimal-image cache's default size.
//
// The pixmap and a rectangle list of any count but 100 are fatal; a
// missing list, cursor or family is only logged.
#include "app/startup/fp_images.h"

#include "app/startup/init_main.h"
#include "panel/methods/images/ctrl_image_tables.h"
#include "panel/methods/picc/picc.h"
#include "platform/big_endian.h"
#include "ui/menus/menu_module_state.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/images.h"
#include "zr/resources.h"
#include "zr/server.h"

namespace {
constexpr int32 kPanelPixmapId = 129, kPanelRectListId = 129, kPanelPieces = 100;
constexpr int32 kMissingListCount = 10;
constexpr int32 kPanelCursorIds[kFPCursorCount] = {2051, 2052, 2049, 2050};
constexpr int32 kCheckMarkId = 2019;
constexpr int32 kFirstFamilyId = 140;
constexpr int32 kDecimalImageCacheEntries = 10000;
constexpr uInt32 kRectListType = FourCharTag("Rct#");

FPImageTables gTables;

// The sub-images of the pixmap by the list's rects.
void CutPixmap(ResRefnum chain, ImageID pixmap) {
  UHandle list = nullptr;
  int32 count = kMissingListCount;
  if (RGet(chain, kRectListType, kPanelRectListId, &list) != kErrNone || !list) {
    DWarn("couldn't get rList resource %ld", long(kPanelRectListId));
    list = nullptr;
  } else if (AZGetHandleSize(list) < 2) {
    count = -1;
  } else {
    count = int16(platform::LoadBig16(*list));
  }
  if (count != kPanelPieces || !list || AZGetHandleSize(list) < 2 + 8 * kPanelPieces) {
    if (list) (void)RRelease(list);
    DAbort("InitFPImages: the rectangle list holds %ld rects, not %ld", long(count), long(kPanelPieces));
    return;
  }
  for (int32 i = 0; i < kPanelPieces; ++i) {
    const uInt8 *at = reinterpret_cast<const uInt8 *>(*list) + 2 + 8 * i;
    const Rect r{int16(platform::LoadBig16(at)), int16(platform::LoadBig16(at + 2)), int16(platform::LoadBig16(at + 4)),
                 int16(platform::LoadBig16(at + 6))};
    if (ICreateSubImage(pixmap, &r, &gTables.pieces[i]) != kErrNone)
      DPrintf("InitFPImages got an error %ld", long(kErrMemFull));
  }
  (void)RRelease(list);
}

// One procedural image per entry of the picture table; a full image table
// leaves the slot 0, so that index has no image.
void MakeControlParts() {
  static_assert(kPiccTableSize == kFPControlPartCount);
  for (int32 i = 0; i < kFPControlPartCount; ++i) {
    const MgErr err = ICreateProcImage(kPiccTable[i].proc, int32(kPiccTable[i].param), &gTables.controlParts[i]);
    if (err != kErrNone) {
      gTables.controlParts[i] = 0;
      DPrintf("InitFPImages got an error %ld", long(err));
    }
  }
}

void Load(ResRefnum chain, int32 kind, int32 id, ImageID *out) {
  const MgErr err = IGet(chain, kind, id, out, 1);
  if (err != kErrNone) {
    *out = 0;
    DPrintf("InitFPImages got an error %ld", long(err));
  }
}
}  // namespace

void InitFPImages(void) {
  const ResRefnum chain = EngineResChain();
  if (IGet(chain, kPixmapImage, kPanelPixmapId, &gTables.pixmap, 1) != kErrNone || !gTables.pixmap) {
    gTables.pixmap = 0;
    DAbort(" couldn't get pixmap");
    return;
  }
  CutPixmap(chain, gTables.pixmap);
  for (int32 i = 0; i < kFPCursorCount; ++i) Load(chain, kCursorImage, kPanelCursorIds[i], &gTables.cursors[i]);
  Load(chain, kIconImage, kCheckMarkId, &gTables.checkMark);
  SetMenuCheckImage(gTables.checkMark);
  MakeControlParts();
  for (int32 i = 0; i < kFPFamilyCount; ++i) Load(chain, kIconFamilyImage, kFirstFamilyId + i, &gTables.families[i]);
  ISetDecimalImageCacheSize(kDecimalImageCacheEntries);
}

void ReleaseFPImages(void) {
  auto release = [](ImageID &image) {
    if (image) (void)IRelease(image);
    image = 0;
  };
  ReleaseResourceCtrlImages();
  ZRObjTypeReleaseImages();
  for (ImageID &image : gTables.families) release(image);
  for (ImageID &image : gTables.controlParts) release(image);
  SetMenuCheckImage(0);
  release(gTables.checkMark);
  for (ImageID &image : gTables.cursors) release(image);
  for (ImageID &image : gTables.pieces) release(image);
  release(gTables.pixmap);
}

const FPImageTables &FPImages(void) { return gTables; }
