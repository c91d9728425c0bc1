// The shell's file-drop handles: a global block with a DROPFILES header
// and then the names, each ended by a NUL, the list ended by an empty
// name. Readers check every offset against the block's size: a block that
// ends inside a name holds only the names before it.
#include <cstring>

#include "platform/com_objects.h"

namespace platform {
namespace {
// The names of a locked block: calls visit(index, name, length) for each
// until it answers false; answers the number of names visited.
template <typename Visit>
UINT EachDroppedName(const uint8_t *bytes, size_t size, Visit visit) {
  if (size < sizeof(DROPFILES)) return 0;
  DROPFILES header;
  std::memcpy(&header, bytes, sizeof header);
  if (header.fWide || header.pFiles < sizeof(DROPFILES) || header.pFiles > size) return 0;
  UINT index = 0;
  for (size_t at = header.pFiles; at < size;) {
    const void *end = std::memchr(bytes + at, 0, size - at);
    if (!end) break;
    const size_t length = size_t(static_cast<const uint8_t *>(end) - (bytes + at));
    if (length == 0) break;
    if (!visit(index, reinterpret_cast<const char *>(bytes + at), length)) return index + 1;
    ++index;
    at += length + 1;
  }
  return index;
}
}  // namespace

void DragAcceptFiles(HWND window, bool accept) {
  const uint32_t style = uint32_t(GetWindowLongA(window, GWL_EXSTYLE));
  const uint32_t wanted = accept ? style | WS_EX_ACCEPTFILES : style & ~WS_EX_ACCEPTFILES;
  if (wanted != style) (void)SetWindowLongA(window, GWL_EXSTYLE, intptr_t(wanted));
}

HDROP NewFileDropBlock(const std::vector<std::string> &names, POINT point) {
  size_t size = sizeof(DROPFILES) + 1;
  for (const std::string &name : names) {
    if (name.empty() || name.find('\0') != std::string::npos) return 0;
    size += name.size() + 1;
  }
  const HDROP block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (!block) return 0;
  auto *bytes = static_cast<uint8_t *>(GlobalLock(block));
  const DROPFILES header{uint32_t(sizeof(DROPFILES)), point, 0, 0};
  std::memcpy(bytes, &header, sizeof header);
  size_t at = sizeof(DROPFILES);
  for (const std::string &name : names) {
    std::memcpy(bytes + at, name.data(), name.size());
    at += name.size() + 1;  // the NULs come from the zeroed block
  }
  (void)GlobalUnlock(block);
  return block;
}

UINT DragQueryFileA(HDROP drop, UINT index, char *buffer, UINT size) {
  const auto *bytes = static_cast<const uint8_t *>(GlobalLock(drop));
  if (!bytes) return 0;
  const size_t blockSize = GlobalSize(drop);
  UINT answer = 0;
  if (index == 0xFFFFFFFFu) {
    answer = EachDroppedName(bytes, blockSize, [](UINT, const char *, size_t) { return true; });
  } else {
    (void)EachDroppedName(bytes, blockSize, [&](UINT i, const char *name, size_t length) {
      if (i != index) return true;
      if (!buffer) {
        answer = UINT(length);
      } else if (size > 0) {
        const size_t copied = length < size - 1 ? length : size - 1;
        std::memcpy(buffer, name, copied);
        buffer[copied] = '\0';
        answer = UINT(copied);
      }
      return false;
    });
  }
  (void)GlobalUnlock(drop);
  return answer;
}

void DragFinish(HDROP drop) { (void)GlobalFree(drop); }
}  // namespace platform
