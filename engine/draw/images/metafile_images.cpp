// Metafile images written to files, and old-style metafiles taken in as
// enhanced ones.
#include <vector>

#include "draw/images/image_entries.h"
#include "platform/metafile.h"
#include "zr/debug.h"

namespace {
// 3000 x 0.01 mm suggests a picture 30 mm square.
constexpr int32 kWMFExtent = 3000;  // hundredths of a millimetre
}  // namespace

// A wrong kind of image or a null name gives the same kErrMemFull as a failed copy.
MgErr ISaveEMFToFile(ImageID image, const char *fileName) {
  const ImageEntry *entry = IValidEntry(image);
  const auto metafile = platform::HENHMETAFILE(entry->kind == kEMFImage ? entry->words[0] : 0);
  if (!metafile || !fileName) return kErrMemFull;
  const platform::HENHMETAFILE copy = platform::CopyEnhMetaFileA(metafile, fileName);
  if (!copy) return kErrMemFull;
  // Deleting this handle leaves the file on disk, so a failure only warns.
  if (!platform::DeleteEnhMetaFile(copy)) DInternalWarn("Error deleting file handle file");
  return kErrNone;
}

// The old metafile is only read and stays the caller's, who also owns the enhanced one returned; 0
// means failure.
uintptr_t WMFToEMF(uintptr_t metafile) {
  const auto old = platform::HMETAFILE(metafile);
  std::vector<uInt8> bytes(platform::GetMetaFileBitsEx(old, 0, nullptr));
  if (bytes.empty() || platform::GetMetaFileBitsEx(old, uInt32(bytes.size()), bytes.data()) != bytes.size()) return 0;
  const platform::METAFILEPICT picture{platform::MM_ANISOTROPIC, kWMFExtent, kWMFExtent, old};
  return platform::SetWinMetaFileBits(uInt32(bytes.size()), bytes.data(), 0, &picture);
}
