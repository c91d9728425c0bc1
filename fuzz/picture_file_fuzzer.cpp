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
#include "fuzz/support/drawing_scratch_file.h"
#include "fuzz/support/leak_guard.h"
#include "zr/images.h"

namespace {

void FuzzOne(const uint8_t *bytes, size_t size) {
  const DrawingScratchFile *scratch = StartDrawingScratchFile("in.pic");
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
