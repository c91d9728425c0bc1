// Fuzzes the picture-file readers: the input is written to a file of a
// private scratch folder and imported with IGetFile, which tries it as an
// enhanced, Windows, placeable and clipboard-file metafile, a BMP, a JPEG,
// a GIF and a PNG or MNG stream. Every input must be imported or refused
// without a crash, a sanitizer report or a leak: 0 with an image, or an
// error without one.
//
// The seeds in corpus/picture_file_fuzzer are a 24-bit and a 4-bit BMP
// (the two headers), a placeable metafile, and clipboard files of ids
// 50000 and 50001.
#include <cstdint>
#include <cstdio>
#include <string>

#include "draw/codecs/mng_image_object.h"
#include "draw/codecs/picture_files.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/draw.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/fonts.h"
#include "zr/images.h"
#include "zr/memory.h"
#include "zr/path.h"
#include "zr/pens.h"
#include "zr/thread.h"
#include "zr/window_ops.h"
#include "zr/window_port.h"

namespace {

struct PictureScratch {
  std::string name;
  Path path = nullptr;
};

int32 IgnorePictureEvents(WEventRec *, intptr_t) { return 0; }

const PictureScratch *Started() {
  static const PictureScratch *scratch = []() -> const PictureScratch * {
    if (MemInit() != kErrNone) return nullptr;
    ThInit();
    if (FMgrInit() != kErrNone || ScratchFolder().empty()) return nullptr;
    if (WEventQueueInit(1) != kErrNone || WInitWindowSystem() != kErrNone || IInitImages(64) != kErrNone ||
        WReserveWindowImage() != kErrNone || DInitDrawMgr() != kErrNone || TXInitFonts() != kErrNone)
      return nullptr;
    const Rect place{100, 100, 140, 140};
    const WindHandle window = WCreate(kWStyleDocument, nullptr, IgnorePictureEvents, &place, 0, 0, 0);
    if (!window) return nullptr;
    WSetPort(window);
    static PictureScratch made;
    made.name = ScratchFolder() + "/in.pic";
    if (FTextToPath(reinterpret_cast<const uInt8 *>(made.name.data()), int32(made.name.size()), &made.path) != kErrNone)
      return nullptr;
    return &made;
  }();
  return scratch;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  const PictureScratch *scratch = Started();
  if (!scratch) CheckFailed("the file manager, the drawing system or a scratch folder did not start", "");
  if (size > 1 << 20) return;
  FILE *out = std::fopen(scratch->name.c_str(), "wb");
  if (!out) return;
  const bool written = std::fwrite(bytes, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) return;
  ImageID image = 0;
  const MgErr err = IGetFile(scratch->path, &image, 0);
  if (err == kErrNone && !image) CheckFailed("an import without an image", "");
  if (err != kErrNone && image) CheckFailed("a failed import with an image", std::to_string(err));
  if (image) {
    Rect bounds{};
    (void)IGetRect(image, &bounds);
    (void)IRelease(image);
  }
  if (MNGImageObj::LiveCount() != 0) CheckFailed("image objects left", std::to_string(MNGImageObj::LiveCount()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
