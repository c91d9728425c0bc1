// Reading one property of a VI file without loading the VI: the version
// that saved it, its title or its description. Every resource read here
// comes from the file, so each is checked to hold what its fields say
// before they are read.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/byte_order.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/support.h"
#include "zr/vi_refs.h"

namespace {

constexpr uInt32 kSettingsType = FourCharTag("ZRSR");
constexpr uInt32 kTitleType = FourCharTag("TITL");
constexpr uInt32 kDescriptionType = FourCharTag("STRG");
constexpr int32 kInfoVersionOffset = 96;  // of the saved version in 'ZRIN' 0

// Resource id 0 of the type, released when the reader goes.
class Resource {
 public:
  Resource(ResRefnum file, uInt32 type) { err_ = RGet(file, type, 0, &handle_); }
  ~Resource() {
    if (handle_) (void)RRelease(handle_);
  }
  Resource(const Resource &) = delete;
  Resource &operator=(const Resource &) = delete;
  MgErr Error() const { return err_ != kErrNone ? err_ : handle_ ? kErrNone : kErrNoSuchRes; }
  int32 Size() const { return handle_ && *handle_ ? AZGetHandleSize(handle_) : 0; }
  const uInt8 *Bytes() const { return *handle_; }

 private:
  UHandle handle_ = nullptr;
  MgErr err_ = kErrNone;
};

// The big-endian word at offset, when the resource holds it.
MgErr WordAt(const Resource &res, int32 offset, uInt32 *word) {
  if (const MgErr err = res.Error()) return err;
  if (res.Size() < offset + 4) return kErrBadData;
  std::memcpy(word, res.Bytes() + offset, 4);
  RevBL(word);
  return kErrNone;
}

MgErr ReadVersion(ResRefnum file, uInt32 *number, LStrHandle *text) {
  uInt32 version = 0;
  MgErr err = WordAt(Resource(file, kSettingsType), 0, &version);
  if (err == kErrNoSuchRes) err = WordAt(Resource(file, kResTypeVI), kInfoVersionOffset, &version);
  if (err != kErrNone) return err;
  if (number) *number = version;
  if (!text) return kErrNone;
  uInt8 versionText[256];
  VersionToText(version, versionText);
  return LStrFromPtr(text, versionText[0], versionText + 1);
}

MgErr ReadTitle(ResRefnum file, LStrHandle *text) {
  const Resource title(file, kTitleType);
  if (const MgErr err = title.Error()) return err;
  if (title.Size() < 1 || title.Size() < 1 + title.Bytes()[0]) return kErrBadData;
  return text ? LStrFromPtr(text, title.Bytes()[0], title.Bytes() + 1) : kErrNone;
}

MgErr ReadDescription(ResRefnum file, LStrHandle *text) {
  const Resource description(file, kDescriptionType);
  uInt32 length = 0;
  if (const MgErr err = WordAt(description, 0, &length)) return err;
  if (length > uInt32(description.Size() - 4)) return kErrBadData;
  return text ? LStrFromPtr(text, int32(length), description.Bytes() + 4) : kErrNone;
}

}  // namespace

MgErr GetVIFileProperty(Path path, int32 property, uInt32 *number, LStrHandle *text) {
  MgErr err = kErrNone;
  if (!path || !IsVIFileOfType(path, kFindAnyVIType, &err)) return kErrNotAVIFile;
  ResRefnum file = 0;
  uInt32 type = 0;
  if (findvi::OpenVIFileReadOnly(path, &file, &type) != kErrNone) return kErrNotFound;
  switch (property) {
    case kVIFilePropVersion:
      err = ReadVersion(file, number, text);
      break;
    case kVIFilePropTitle:
      err = ReadTitle(file, text);
      break;
    case kVIFilePropDescription:
      err = ReadDescription(file, text);
      break;
    default:
      err = kErrNone;
      break;
  }
  (void)RCloseFile(file);
  return err;
}
