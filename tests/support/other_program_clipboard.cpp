/*
 * Plays another program through two routes: text and clearing go through the platform's outside
 * hook, the picture and the reading through the ordinary open and close calls.
 */
#include "tests/support/other_program_clipboard.h"

#include "platform/clipboard/clipboard_outside.h"
#include "platform/gdi/gdi.h"

namespace clipboard_test {
using namespace platform;

bool OtherProgramCopiesText(UINT format, const std::string &bytes) {
  const ClipboardItem item{format, GlobalCopyOf(bytes.data(), bytes.size())};
  if (item.data && ClipboardTakenByOtherProgram(&item, 1)) return true;
  // Reached only when the clipboard did not take the block, which is then still ours to free.
  if (item.data) (void)GlobalFree(item.data);
  return false;
}

bool OtherProgramCopiesPicture() {
  const uint32_t pixels[4] = {0, 0xFFFFFF, 0xFFFFFF, 0};
  const HBITMAP bitmap = CreateBitmap(2, 2, 1, 32, pixels);
  if (!bitmap) return false;
  if (!OpenClipboard(0)) {
    (void)DeleteObject(bitmap);
    return false;
  }
  const bool put = EmptyClipboard() && SetClipboardData(CF_BITMAP, bitmap) == bitmap;
  // A successful SetClipboardData hands the bitmap to the clipboard, so it is deleted only on
  // failure.
  if (!put) (void)DeleteObject(bitmap);
  return CloseClipboard() && put;
}

bool OtherProgramClearsClipboard() { return ClipboardTakenByOtherProgram(nullptr, 0); }

std::string ReadClipboardBytes(UINT format) {
  if (!OpenClipboard(0)) return "<not opened>";
  std::string bytes = "<none>";
  if (const HANDLE data = GetClipboardData(format)) {
    const void *at = GlobalLock(data);
    // The length is the block's size, so NUL bytes are kept.
    bytes.assign(static_cast<const char *>(at), GlobalSize(data));
    GlobalUnlock(data);
  }
  (void)CloseClipboard();
  return bytes;
}
}  // namespace clipboard_test
