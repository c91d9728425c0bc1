// Metafile objects in the table of drawing objects, shared by the
// recorder, the player and the converter of Windows metafiles.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/gdi/metafile/metafile_format.h"

namespace platform::gdi_detail {
// An enhanced metafile: its bytes, checked by ReadEnhHeader when the
// object was made. A metafile recorded into a file holds that file and
// removes it when it is deleted.
struct EnhMetaFile : GdiObject {
  static constexpr GdiType kType = GdiType::kEnhMetaFile;
  EnhMetaFile() : GdiObject(kType) {}
  std::vector<uint8_t> bytes;
  EnhHeaderInfo info;
  std::string heldFile;  // empty: none
};

// A metafile object of the bytes, which ReadEnhHeader must accept; 0 when
// it does not or the table is full. `heldFile`: the file the metafile was
// recorded into, removed when the handle is deleted.
HENHMETAFILE AddEnhMetaFile(std::vector<uint8_t> bytes, std::string heldFile);

// What the calls that read a metafile's bytes answer: with a null buffer
// the byte count, else the bytes written (at most `size`).
inline uint32_t CopyMetaFileBytes(const std::vector<uint8_t> &bytes, uint32_t size, void *buffer) {
  const auto count = uint32_t(bytes.size());
  if (!buffer) return count;
  const uint32_t written = std::min(size, count);
  std::memcpy(buffer, bytes.data(), written);
  return written;
}

// A Windows metafile, kept as its bytes.
struct WinMetaFile : GdiObject {
  static constexpr GdiType kType = GdiType::kMetaFile;
  WinMetaFile() : GdiObject(kType) {}
  std::vector<uint8_t> bytes;
};
}  // namespace platform::gdi_detail
