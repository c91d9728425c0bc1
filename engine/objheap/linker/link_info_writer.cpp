// Writing link-info blocks: the same code sizes a block (no buffer) and
// then writes it, so the two passes cannot disagree about the layout.
// Qualifiers are held in machine order and stored big-endian, their size
// word replaced by the count of 16-bit words after it.
#include <cstring>

#include "platform/big_endian.h"
#include "zr/errors.h"
#include "zr/link_info.h"
#include "zr/memory.h"
#include "zr/type_desc.h"
#include "zr/type_mutation.h"

namespace {
}  // namespace

uInt8 *LinkInfoWriter::Room(int32 count) {
  uInt8 *room = nullptr;
  if (buffer_) {
    if (count > capacity_ - at_) overran_ = true;
    else room = buffer_ + at_;
  }
  at_ += count;
  return room;
}

void LinkInfoWriter::Put(const void *bytes, int32 count) {
  if (uInt8 *room = Room(count)) {
    if (bytes) std::memcpy(room, bytes, size_t(count));
    else std::memset(room, 0, size_t(count));
  }
}

void LinkInfoWriter::PutWord(uInt16 word) {
  uInt8 bytes[2];
  platform::StoreBig16(bytes, word);
  Put(bytes, 2);
}

void LinkInfoWriter::PutLong(uInt32 value) {
  uInt8 bytes[4];
  platform::StoreBig32(bytes, value);
  Put(bytes, 4);
}

void LinkInfoWriter::PutPad() {
  if (at_ % 2) Put(nullptr, 1);
}

void LinkInfoWriter::PutName(ConstPStr name) {
  static const uInt8 kEmpty[1] = {0};
  if (!name) name = kEmpty;
  Put(name, 1 + name[0]);
  PutPad();
}

void LinkInfoWriter::BeginSection(uInt32 publicClass, ConstPStr name, uInt32 entryCount) {
  sectionClass_ = publicClass;
  PutWord(kLinkInfoSectionTag);
  Put(&publicClass, 4);
  PutName(name);
  PutWord(0);  // no public qualifier
  PutLong(entryCount);
}

MgErr LinkInfoWriter::AddEntry(const LinkInfoEntryOut &entry) {
  int32 qualifierSize = 0;
  if (entry.qualifier) {
    uInt16 word;
    std::memcpy(&word, entry.qualifier, 2);
    qualifierSize = word;
    if (qualifierSize < 2 || qualifierSize % 2) return kErrArg;
  }
  // An entry without a path carries the flattened empty path.
  Path empty = nullptr;
  if (!entry.path && !(empty = FEmptyPath(nullptr))) return kErrMemFull;
  const Path path = entry.path ? entry.path : empty;
  UPtr stored = nullptr;
  if (qualifierSize > 2 && buffer_) {
    stored = DSNewPtr(size_t(qualifierSize));
    MgErr err = kErrMemFull;
    if (stored) {
      std::memcpy(stored, entry.qualifier, size_t(qualifierSize));
      err = TDStandardizeWithin(stored, qualifierSize, 1, kCurrentTDVersion, nullptr) ? kErrFlatTooShort : kErrNone;
    }
    if (err != kErrNone) {
      if (stored) DSDisposePtr(stored);
      (void)FDestroyPath(&empty);
      return err;
    }
  }
  PutWord(kLinkInfoEntryTag);
  Put(&entry.linkClass, 4);
  PutName(entry.name);
  PutLong(uInt32(entry.offsetCount));
  for (int32 i = 0; i < entry.offsetCount; ++i) PutLong(uInt32(entry.offsets[i]));
  PutWord(uInt16(qualifierSize ? (qualifierSize - 2) / 2 : 0));
  if (qualifierSize > 2) Put(stored ? stored + 2 : nullptr, qualifierSize - 2);
  if (stored) DSDisposePtr(stored);
  if (uInt8 *room = Room(FFlattenPath(path, nullptr))) (void)FFlattenPath(path, room);
  (void)FDestroyPath(&empty);
  PutPad();
  if (sectionClass_ != kLinkSubroutine) Put(nullptr, kLinkInfoReservedBytes);
  return kErrNone;
}

void LinkInfoWriter::EndSection() { PutWord(kLinkInfoEndTag); }
