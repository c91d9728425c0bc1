// Reading link-info blocks. The reader takes each field only after
// checking that the bytes left hold it, so a block cut anywhere, a count
// larger than the block or a name running past its end is refused where
// it stops making sense; it allocates nothing and points into the block.
// LinkInfoCheck runs the reader over a whole block, and also converts each
// qualifier and reads each path once, so that whoever then builds links
// from the block meets no failure half-way through.
#include <cstring>

#include "platform/big_endian.h"
#include "zr/errors.h"
#include "zr/link_info.h"
#include "zr/memory.h"
#include "zr/type_desc.h"
#include "zr/type_mutation.h"

namespace {
// A descriptor's size word holds at most this even size.
constexpr int32 kLargestQualifier = 0xFFFE;

constexpr char kNoPublic[] = "linkinfo has no public";
constexpr char kInconsistent[] = "linker info inconsistent";
constexpr char kPublicQualifier[] = "Why do we have this";
constexpr char kCutShort[] = "link info cut short";
constexpr char kBadPath[] = "bad path in link info";
constexpr char kBadQualifier[] = "bad qualifier in link info";
constexpr char kNoMemory[] = "no memory to check link info";

bool HasPublicQualifier(uInt32 publicClass) {
  return publicClass == kLinkVI || publicClass == kLinkControl;
}
}  // namespace

// Only the pointer is kept, and LinkInfoCheck hands it out after its own reader is gone, so the
// text must be a constant that lives as long as the program.
MgErr LinkInfoReader::Fail(const char *fault) {
  fault_ = fault;
  return kErrBadData;
}

// The size is compared with the bytes left instead of being added to the position, so a huge count
// cannot overflow. A refusal leaves both the position and *at as they were.
bool LinkInfoReader::Take(int32 bytes, const uInt8 **at) {
  if (bytes < 0 || bytes > length_ - at_) return false;
  if (at) *at = block_ + at_;
  at_ += bytes;
  return true;
}

bool LinkInfoReader::TakeWord(uInt16 *word) {
  const uInt8 *at = nullptr;
  if (!Take(2, &at)) return false;
  *word = platform::LoadBig16(at);
  return true;
}

bool LinkInfoReader::TakeLong(uInt32 *value) {
  const uInt8 *at = nullptr;
  if (!Take(4, &at)) return false;
  *value = platform::LoadBig32(at);
  return true;
}

// The zero byte that brings the position back to even, when it is odd.
bool LinkInfoReader::TakePad() { return at_ % 2 == 0 || Take(1, nullptr); }

// The length byte is read ahead of Take, hence the test before it. Padding follows the position in
// the block: from an even position a 4-character name takes 5 bytes and a pad, a 3-character name
// 4 bytes and none.
bool LinkInfoReader::TakeName(ConstPStr *name) {
  if (at_ >= length_) return false;
  const uInt8 *at = nullptr;
  if (!Take(1 + block_[at_], &at) || !TakePad()) return false;
  *name = at;
  return true;
}

// Looks without moving, so ReadSection still finds the tag to take.
bool LinkInfoReader::AtSection() const {
  return length_ - at_ >= 2 && platform::LoadBig16(block_ + at_) == kLinkInfoSectionTag;
}

MgErr LinkInfoReader::ReadSection(LinkInfoSection *section) {
  uInt16 tag = 0;
  // A failed take does not move the position, so 0 here means the block holds fewer than two
  // bytes.
  if (!TakeWord(&tag)) return Fail(at_ == 0 ? kNoPublic : kCutShort);
  if (tag != kLinkInfoSectionTag) return Fail(kNoPublic);
  const uInt8 *code = nullptr;
  uInt16 words = 0;
  if (!Take(4, &code) || !TakeName(&section->name) || !TakeWord(&words)) return Fail(kCutShort);
  // The class code is copied byte for byte, as BeginSection puts it, with no big-endian
  // conversion.
  std::memcpy(&section->publicClass, code, 4);
  if (words != 0 && !HasPublicQualifier(section->publicClass)) return Fail(kPublicQualifier);
  if (!Take(2 * int32(words), nullptr) || !TakeLong(&section->entryCount)) return Fail(kCutShort);
  // ReadEntry needs the class to know whether reserved bytes follow, so a section must be read
  // before its entries.
  sectionClass_ = section->publicClass;
  return kErrNone;
}

MgErr LinkInfoReader::ReadEntry(LinkInfoEntry *entry) {
  uInt16 tag = 0;
  if (!TakeWord(&tag)) return Fail(kCutShort);
  if (tag != kLinkInfoEntryTag) return Fail(kInconsistent);
  const uInt8 *code = nullptr;
  if (!Take(4, &code) || !TakeName(&entry->name) || !TakeLong(&entry->offsetCount)) return Fail(kCutShort);
  std::memcpy(&entry->linkClass, code, 4);
  // Dividing the bytes left avoids a product that could wrap: 0x40000001 offsets times 4 would be
  // 4 in 32 bits. It also keeps the multiplication below within int32.
  if (entry->offsetCount > uInt32(length_ - at_) / 4) return Fail(kCutShort);
  uInt16 words = 0;
  if (!Take(4 * int32(entry->offsetCount), &entry->offsets) || !TakeWord(&words) ||
      !Take(2 * int32(words), &entry->qualifier))
    return Fail(kCutShort);
  entry->qualifierWords = words;
  entry->flatPath = block_ + at_;
  // With no path asked for, this call yields the flattened length, which the next step skips.
  if (FUnFlattenPathBytes(entry->flatPath, length_ - at_, nullptr, &entry->flatPathLength) != kErrNone)
    return Fail(kBadPath);
  if (!Take(entry->flatPathLength, nullptr) || !TakePad()) return Fail(kCutShort);
  // Must match the condition in AddEntry, or every later entry would be read from the wrong
  // position.
  if (sectionClass_ != kLinkSubroutine && !Take(kLinkInfoReservedBytes, nullptr)) return Fail(kCutShort);
  return kErrNone;
}

MgErr LinkInfoReader::ReadSectionEnd() {
  uInt16 tag = 0;
  if (!TakeWord(&tag)) return Fail(kCutShort);
  // An entry count that is too small shows up here, as an entry tag where the end tag belongs.
  return tag == kLinkInfoEndTag ? kErrNone : Fail(kInconsistent);
}

MgErr LinkInfoCheck(const uInt8 *block, int32 length, const char **fault) {
  LinkInfoReader reader(block, block ? length : 0);
  const char *found = nullptr;
  MgErr err = kErrNone;
  // The body runs at least once, so an empty block fails instead of passing as one without
  // sections.
  do {
    LinkInfoSection section;
    err = reader.ReadSection(&section);
    for (uInt32 i = 0; err == kErrNone && i < section.entryCount; ++i) {
      LinkInfoEntry entry;
      err = reader.ReadEntry(&entry);
      UPtr qualifier = nullptr;
      if (err == kErrNone && (err = LinkInfoEntryQualifier(entry, &qualifier)) != kErrNone)
        found = err == kErrBadData ? kBadQualifier : kNoMemory;
      if (qualifier) DSDisposePtr(qualifier);
    }
    if (err == kErrNone) err = reader.ReadSectionEnd();
  } while (err == kErrNone && reader.AtSection());
  // A qualifier failure arises outside the reader, which then has no fault of its own to report,
  // so found goes first.
  if (fault) *fault = err == kErrNone ? "" : found ? found : reader.Fault();
  return err;
}

// The index is not checked here: it must be below offsetCount, for which ReadEntry has verified
// the bytes.
int32 LinkInfoEntryOffset(const LinkInfoEntry &entry, uInt32 index) {
  return int32(platform::LoadBig32(entry.offsets + 4 * index));
}

// The caller owns the descriptor and frees it with DSDisposePtr; an entry without a qualifier
// succeeds with NULL.
MgErr LinkInfoEntryQualifier(const LinkInfoEntry &entry, UPtr *descriptor) {
  *descriptor = nullptr;
  if (entry.qualifierWords == 0) return kErrNone;
  // The size counts its own word: 3 stored words make 8 bytes. 32766 words give 0xFFFE, the
  // largest accepted, and 32767 would give 0x10000, which the size word cannot hold.
  const int32 size = 2 * entry.qualifierWords + 2;
  if (size > kLargestQualifier) return kErrBadData;
  UPtr td = DSNewPtr(size_t(size));
  if (!td) return kErrMemFull;
  // The size word goes in big-endian like the words copied after it, so that the whole descriptor
  // is in one byte order when it is converted.
  platform::StoreBig16(td, uInt16(size));
  std::memcpy(td + 2, entry.qualifier, size_t(size - 2));
  if (TDValidate(td, size, true) != kErrNone ||
      TDStandardizeWithin(reinterpret_cast<TypeDesc *>(td), size, 0, GetMutationVersion(), nullptr) != kErrNone) {
    DSDisposePtr(td);
    return kErrBadData;
  }
  *descriptor = td;
  return kErrNone;
}

MgErr LinkInfoEntryPath(const LinkInfoEntry &entry, Path *path) {
  *path = nullptr;
  Path read = nullptr;
  int32 used = 0;
  if (MgErr err = FUnFlattenPathBytes(entry.flatPath, entry.flatPathLength, &read, &used)) return err;
  // The writer stores an empty path for an entry that has none, so it is turned back into NULL
  // here; any other path passes to the caller, who destroys it.
  if (read && FIsEmptyPath(read)) FDestroyPath(&read);
  else *path = read;
  return kErrNone;
}
