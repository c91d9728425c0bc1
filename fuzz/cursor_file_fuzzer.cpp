// Fuzzes cursor (".cur") and icon (".ico") files: the input is the file's
// bytes, read into a cursor from a copy of exactly those bytes; a cursor
// made is read back and destroyed. Every input must make a cursor or be
// refused without a crash, a sanitizer report or a leak.
//
// The seeds in corpus/cursor_file_fuzzer are files written by hand: bitmap
// entries of 1, 4, 8, 24 and 32 bits with their masks, several entries, a
// PNG entry.
#include <cstdint>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "platform/window/cursor.h"

namespace {
void FuzzOne(const uint8_t *bytes, size_t size) {
  if (size > (1 << 20)) return;
  const std::vector<uint8_t> copy(bytes, bytes + size);
  int error = -1;
  const platform::HCURSOR cursor = platform::CreateCursorFromFileBytes(copy.data(), copy.size(), &error);
  if (!cursor) {
    if (error == 0) CheckFailed("no cursor, yet no error", "");
    return;
  }
  platform::CursorImage image;
  if (!platform::GetCursorImage(cursor, &image)) CheckFailed("a cursor made cannot be read", "");
  if (image.pixels.size() != size_t(image.width) * size_t(image.height) || image.hotSpot.x < 0 ||
      image.hotSpot.x >= image.width || image.hotSpot.y < 0 || image.hotSpot.y >= image.height)
    CheckFailed("a cursor's image does not fit its size", "");
  if (!platform::DestroyCursor(cursor)) CheckFailed("a cursor made cannot be destroyed", "");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
