// Enhanced metafile handles: made from bytes, read back, deleted.
#include <algorithm>
#include <cstring>

#include "platform/gdi/metafile/metafile_files.h"
#include "platform/gdi/metafile/metafile_internal.h"

namespace platform {
using namespace gdi_detail;

namespace gdi_detail {
// Keeps enhanced metafiles as objects in the drawing table, each with its raw bytes and decoded
// header. SetEnhMetaFileBits copies the caller's bytes and hands them to AddEnhMetaFile, which
// makes an object only if ReadEnhHeader accepts them. The getters look the object up by handle and
// copy out of it.
HENHMETAFILE AddEnhMetaFile(std::vector<uint8_t> bytes, std::string heldFile) {
  auto metafile = std::make_unique<EnhMetaFile>();
  if (!ReadEnhHeader(bytes.data(), bytes.size(), &metafile->info)) return 0;
  // Bytes past the header's count are not part of the metafile.
  bytes.resize(metafile->info.bytes);
  metafile->bytes = std::move(bytes);
  metafile->heldFile = std::move(heldFile);
  return AddObject(std::move(metafile));
}
}  // namespace gdi_detail

HENHMETAFILE SetEnhMetaFileBits(uint32_t size, const uint8_t *bits) {
  // The limit is tested before the copy, so an oversized count allocates nothing.
  if (!bits || size > kMaxEnhMetaFileBytes) return 0;
  return AddEnhMetaFile(std::vector<uint8_t>(bits, bits + size), std::string());
}

uint32_t GetEnhMetaFileBits(HENHMETAFILE handle, uint32_t size, uint8_t *buffer) {
  const EnhMetaFile *metafile = Find<EnhMetaFile>(handle);
  return metafile ? CopyMetaFileBytes(metafile->bytes, size, buffer) : 0;
}

uint32_t GetEnhMetaFileHeader(HENHMETAFILE handle, uint32_t size, ENHMETAHEADER *header) {
  const EnhMetaFile *metafile = Find<EnhMetaFile>(handle);
  if (!metafile) return 0;
  if (!header) return uint32_t(sizeof(ENHMETAHEADER));
  const uint32_t written = std::min(size, uint32_t(sizeof(ENHMETAHEADER)));
  std::memcpy(header, &metafile->info.header, written);
  return written;
}

bool DeleteEnhMetaFile(HENHMETAFILE handle) {
  const EnhMetaFile *metafile = Find<EnhMetaFile>(handle);
  if (!metafile) return false;
  // The name is copied first because the object holding it goes with RemoveObject. If the removal
  // fails, the file stays held.
  const std::string held = metafile->heldFile;
  if (!RemoveObject(handle)) return false;
  if (!held.empty()) LetHeldFile(held, true);
  return true;
}
}  // namespace platform
