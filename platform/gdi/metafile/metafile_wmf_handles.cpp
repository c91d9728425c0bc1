// Windows metafile handles: read from a file whose header is checked,
// their bytes given back, deleted.
#include <algorithm>
#include <cstring>

#include "platform/files/file.h"
#include "platform/files/file_names.h"
#include "platform/gdi/metafile/metafile_internal.h"
#include "platform/gdi/metafile/metafile_wmf_format.h"

namespace platform {
using namespace gdi_detail;

HMETAFILE GetMetaFileA(const char *file) {
  std::string name, text;
  WmfHeader header;
  if (!file || !FileNameToSystem(file, &name) || ReadRegularFile(name.c_str(), kMaxWinMetaFileBytes, &text) != 0)
    return 0;
  const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
  if (!ReadWmfHeader(bytes, text.size(), &header)) return 0;
  auto metafile = std::make_unique<WinMetaFile>();
  // Bytes past the header's size are not part of the metafile.
  metafile->bytes.assign(bytes, bytes + header.bytes);
  return AddObject(std::move(metafile));
}

uint32_t GetMetaFileBitsEx(HMETAFILE handle, uint32_t size, void *buffer) {
  const WinMetaFile *metafile = Find<WinMetaFile>(handle);
  return metafile ? CopyMetaFileBytes(metafile->bytes, size, buffer) : 0;
}

bool DeleteMetaFile(HMETAFILE handle) { return Find<WinMetaFile>(handle) && RemoveObject(handle); }
}  // namespace platform
