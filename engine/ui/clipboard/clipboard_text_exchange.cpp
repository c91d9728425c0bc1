// Text between the engine and the system clipboard. Text goes on through a
// text record, which decides whether it is Unicode (its runs' fonts), and
// crosses with its line ends made CR LF; it comes back with LF line ends,
// as Unicode text in the FF FE form only when it needs it. Text on the
// clipboard may come from another program, so it is read no further than
// its data's size, up to its first NUL.
#include <cstring>

#include "platform/clipboard/clipboard.h"
#include "platform/locale/wide_text.h"
#include "ui/ui_internal.h"
#include "zr/clipboard.h"
#include "zr/config.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/text_style_runs.h"

namespace {
constexpr uint32_t kClipRecordMode = 3;
constexpr int32 kCountBytes = int32(sizeof(int32));

bool ClipUseUnicode() {
  Bool32 on = 0;
  (void)CfgGetDefaultC(kCfgBool, "useUnicode", &on);  // missing: the code page's text
  return on != 0;
}

UHandle AsHandle(LStrHandle text) { return reinterpret_cast<UHandle>(text); }

// A handle of the bytes with two NUL bytes after them, line ends made CR
// LF (of units when wide).
MgErr NativeText(const uInt8 *bytes, int32 length, bool wide, UHandle *out) {
  UHandle native = DSNewHandle(size_t(length) + 2);
  if (!native) return kErrMemFull;
  memcpy(*native, bytes, size_t(length));
  (*native)[length] = (*native)[length + 1] = 0;
  if (MgErr err = StrHConvertToNative(native, 0, false, wide)) {
    (void)DSDisposeHandle(native);
    return err;
  }
  *out = native;
  return kErrNone;
}

// Empties the clipboard and puts the handle's bytes on in the format.
MgErr PutOnClipboard(UHandle native, platform::UINT format) {
  const int32 size = DSGetHandleSize(native);
  const platform::HGLOBAL block = platform::GlobalAlloc(platform::GMEM_MOVEABLE, size_t(size));
  void *at = block ? platform::GlobalLock(block) : nullptr;
  if (!at) {
    if (block) (void)platform::GlobalFree(block);
    return kErrMemFull;
  }
  memcpy(at, *native, size_t(size));
  platform::GlobalUnlock(block);
  if (!platform::OpenClipboard(WRootOSWindow())) {
    (void)platform::GlobalFree(block);
    return kErrMemFull;
  }
  const bool put = platform::EmptyClipboard() && platform::SetClipboardData(format, block) == block;
  (void)platform::CloseClipboard();
  if (!put) {
    // Refused, the block is still ours; a write that did not happen is
    // no success.
    (void)platform::GlobalFree(block);
    return kErrMemFull;
  }
  WClipboardMarkCurrent();
  return kErrNone;
}

bool AnyUnitAbove127(const uInt8 *data, int32 units) {
  for (int32 i = 0; i < units; ++i) {
    char16_t unit;
    memcpy(&unit, data + 2 * i, sizeof unit);
    if (unit > 127) return true;
  }
  return false;
}

// With the clipboard open: copies prefix and `count` bytes of the block
// after the count word, closes the clipboard and makes the line ends LF.
MgErr TakeClipboardBytes(LStrHandle text, platform::HANDLE block, const uInt8 *prefix, int32 prefixLength, int32 count,
                         bool wide) {
  const void *data = platform::GlobalLock(block);
  MgErr err = data ? DSSetHandleSize(AsHandle(text), kCountBytes + prefixLength + count) : kErrMemFull;
  if (!err) {
    if (prefixLength > 0) memcpy((**text).str, prefix, size_t(prefixLength));
    memcpy((**text).str + prefixLength, data, size_t(count));
  }
  if (data) platform::GlobalUnlock(block);
  (void)platform::CloseClipboard();
  if (!err) err = StrHConvertFromNative(AsHandle(text), kCountBytes + prefixLength, false, wide);
  if (!err) (**text).cnt = DSGetHandleSize(AsHandle(text)) - kCountBytes;
  return err;
}

MgErr ReadClipboardText(LStrHandle text) {
  if (!platform::OpenClipboard(WRootOSWindow())) return kErrGeneric;
  if (ClipUseUnicode() && platform::IsClipboardFormatAvailable(platform::CF_UNICODETEXT)) {
    const platform::HANDLE block = platform::GetClipboardData(platform::CF_UNICODETEXT);
    const auto *data = static_cast<const uInt8 *>(platform::GlobalLock(block));
    const int32 units = data ? int32(platform::WideUnitsBeforeNul(data, platform::GlobalSize(block))) : 0;
    const bool needsWide = data && AnyUnitAbove127(data, units);
    if (data) platform::GlobalUnlock(block);
    static const uInt8 kWidePrefix[2] = {0xFF, 0xFE};
    if (needsWide) return TakeClipboardBytes(text, block, kWidePrefix, 2, 2 * units, true);
  }
  if (platform::IsClipboardFormatAvailable(platform::CF_TEXT)) {
    const platform::HANDLE block = platform::GetClipboardData(platform::CF_TEXT);
    const auto *data = static_cast<const uInt8 *>(platform::GlobalLock(block));
    if (!data) {
      (void)platform::CloseClipboard();
      return kErrMemFull;
    }
    const size_t size = platform::GlobalSize(block);
    const void *nul = memchr(data, 0, size);
    const int32 count = int32(nul ? static_cast<const uInt8 *>(nul) - data : ptrdiff_t(size));
    platform::GlobalUnlock(block);
    return TakeClipboardBytes(text, block, nullptr, 0, count, false);
  }
  (void)platform::CloseClipboard();
  return kErrGeneric;
}
}  // namespace

MgErr TXPutTextOnClipboard(TextRecHandle record) {
  if (!record || !TGetText(record)) return kErrArg;
  const bool unicode = THasUnicodeRun(record) != 0;
  const int32 runs = TGetNStyleRuns(record);
  if (unicode && runs > 1) {
    for (int32 run = 0; run < runs; ++run)
      if (MgErr err = TXConvertRunToUnicode(record, run)) return err;
  }
  const LStrHandle text = TGetText(record);
  const int32 length = (**text).cnt;
  if (length == 0) return kErrNone;
  UHandle native = nullptr;
  if (MgErr err = NativeText((**text).str, length, unicode, &native)) return err;
  const MgErr err = PutOnClipboard(native, unicode ? platform::CF_UNICODETEXT : platform::CF_TEXT);
  (void)DSDisposeHandle(native);
  return err;
}

MgErr TSetClipboard(LStrHandle text) {
  const Rect bounds{0, 0, 50, 50};
  const uInt8 *bytes = text ? (**text).str : nullptr;
  const int32 length = text ? (**text).cnt : 0;
  const TextRecHandle record = TNew(&bounds, kClipRecordMode, bytes, length, gAppFont, 0, 0xFFFFFF);
  if (!record) return kErrMemFull;
  const MgErr err = TXPutTextOnClipboard(record);
  TDispose(record);
  return err;
}

MgErr TGetClipboard(LStrHandle text) {
  if (!text) return kErrArg;
  const MgErr err = ReadClipboardText(text);
  if (err) {
    if (DSSetHandleSize(AsHandle(text), kCountBytes)) return kErrMemFull;
    (**text).cnt = 0;
  }
  return err;
}
