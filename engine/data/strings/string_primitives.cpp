// Replacing a byte range of a long string, and searching and replacing
// one or every occurrence of a byte sequence.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "zr/memory.h"
#include "data/primitives.h"
#include "zr/typed_data.h"

namespace {

// A null handle counts as an empty string, the same form Store leaves behind when there are no
// bytes to keep.
int32 CountOf(LStrHandle h) { return h ? LStrLen(*h) : 0; }

void Dispose(LStrHandle *h) {
  if (*h) DSDisposeHandle(reinterpret_cast<UHandle>(*h));
  *h = nullptr;
}

// Makes *h hold exactly the bytes (created when absent, disposed when
// there are none).
MgErr Store(LStrHandle *h, const std::string &bytes) {
  // An empty result frees the handle and leaves null, so callers must be ready for *h to become
  // null after a successful edit.
  if (bytes.empty()) {
    Dispose(h);
    return kErrNone;
  }
  return LStrFromPtr(h, int32(bytes.size()), bytes.data());
}

}  // namespace

// Builds the whole result in a separate string before storing it, so bad arguments or a failed
// allocation during the build leave *string as it was. An offset equal to the length is valid and
// appends.
MgErr ReplaceSubString(LStrHandle *string, const uInt8 *replacement, int32 replacementLength, int32 offset,
                       int32 removeLength, LStrHandle *removed) {
  if (!string || replacementLength < 0 || (replacementLength > 0 && !replacement)) return kErrArg;
  const int32 count = CountOf(*string);
  if (offset < 0 || offset > count) {
    if (removed) Dispose(removed);
    return kErrNone;
  }
  // The removed range is cut at the end of the string: with 6 bytes, offset 4 and removeLength 5,
  // n is 2. A negative removeLength removes nothing.
  const int32 n = std::clamp(removeLength, 0, count - offset);
  // Summed in 64 bits, because count plus replacementLength can exceed an int32.
  if (int64_t(count) - n + replacementLength > kMaxArrayBytes) return kErrMemFull;
  try {
    const uInt8 *bytes = *string ? LStrBuf(**string) : reinterpret_cast<const uInt8 *>("");
    std::string result;
    result.reserve(size_t(count - n + replacementLength));
    result.append(reinterpret_cast<const char *>(bytes), size_t(offset));
    result.append(reinterpret_cast<const char *>(replacement), size_t(replacementLength));
    result.append(reinterpret_cast<const char *>(bytes) + offset + n, size_t(count - offset - n));
    // The removed bytes are copied out before *string is stored, since bytes points into the
    // storage that Store may resize or free.
    if (removed)
      if (const MgErr err = Store(removed, std::string(reinterpret_cast<const char *>(bytes) + offset, size_t(n))))
        return err;
    return Store(string, result);
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
}

MgErr SearchReplaceString(LStrHandle *string, const uInt8 *search, int32 searchLength, const uInt8 *replacement,
                          int32 replacementLength, int32 offset, Bool32 replaceAll, int32 *outOffset) {
  // Set before the argument checks, so each failure as well as a search without a match reports
  // -1.
  if (outOffset) *outOffset = -1;
  if (!string || searchLength < 0 || replacementLength < 0 || (searchLength > 0 && !search) ||
      (replacementLength > 0 && !replacement))
    return kErrArg;
  const int32 count = CountOf(*string);
  // Here an offset outside the string is clamped to its nearest end, whereas ReplaceSubString
  // leaves the string alone in that case.
  offset = std::clamp(offset, 0, count);
  try {
    const char *text = *string ? reinterpret_cast<const char *>(LStrBuf(**string)) : "";
    const char *pattern = reinterpret_cast<const char *>(search);
    const char *with = reinterpret_cast<const char *>(replacement);
    std::string result(text, size_t(offset));
    int32 at = offset, after = -1;
    // The empty search needs its own branch: find would match it at the same position again and at
    // would not advance. It inserts once, whatever replaceAll says.
    if (searchLength == 0) {
      result.append(with, size_t(replacementLength));
      after = int32(result.size());
    } else {
      const std::string_view haystack(text, size_t(count));
      const std::string_view needle(pattern, size_t(searchLength));
      // Searches the original text, so inserted replacements are not searched again. Replacing
      // every "-" in "a-b-c" by "--" builds "a--" (after 3, at 2), then "a--b--" (after 6, at 4),
      // and the tail "c" follows the loop. Here at counts in the old text and after in the new
      // one.
      for (size_t found; (found = haystack.find(needle, size_t(at))) != std::string_view::npos;) {
        result.append(text + at, found - size_t(at));
        result.append(with, size_t(replacementLength));
        after = int32(result.size());
        at = int32(found) + searchLength;
        if (!replaceAll) break;
      }
    }
    result.append(text + at, size_t(count - at));
    if (result.size() > size_t(kMaxArrayBytes)) return kErrMemFull;
    // Without a replacement the handle is not rewritten, and the result is still success.
    if (after < 0) return kErrNone;
    if (const MgErr err = Store(string, result)) return err;
    if (outOffset) *outOffset = after;
    return kErrNone;
  } catch (const std::bad_alloc &) {
    return kErrMemFull;
  }
}
