// Conversions between the clipboard's three text formats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/memory/pool.h"
#include "platform/window/window.h"

namespace platform {
bool IsClipboardTextFormat(UINT format);
// The text of `size` bytes of data in format `from` (read up to the first
// NUL character, or the whole size when there is none) in format `to`,
// NUL-terminated: one NUL byte for CF_TEXT and CF_OEMTEXT, one NUL unit for
// CF_UNICODETEXT. A character the target cannot express becomes '?'; bytes
// that are no text of their page become U+FFFD.
std::string ConvertClipboardText(UINT from, const uint8_t *data, size_t size, UINT to);
// The same text as UTF-8, without a terminating NUL, in *utf8.
void ClipboardTextToUtf8(UINT from, const uint8_t *data, size_t size, PoolBytes *utf8);
}  // namespace platform
