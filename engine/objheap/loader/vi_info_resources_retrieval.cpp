// The datalog retrieval information of a top-level VI: the 28-byte record
// of its datalog file, the datalog record's type, a data block of that
// type and the map of its controls. No word read from the file is ever
// left where the record keeps a handle or a path.
#include <cstring>
#include <string>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/data_size.h"
#include "zr/editor.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/type_desc.h"
#include "zr/vi.h"

namespace {
using namespace viinfo;

constexpr int32 kLoadErrorRetrieval = 23;
constexpr uInt32 kVersionRetrievalTypes = 0x04502026;
constexpr int32 kRecordSize = 28;
constexpr int32 kBigEndianWords[] = {0, 4, 8, 12, 16, 24};
constexpr uInt32 kDatalogPathModified = 0x10001000;
constexpr int32 kDatalogAlertList = 14545;
// The record type of VIs saved before their datalog type was stored: an
// empty cluster.
constexpr uInt8 kDefaultRecordTD[] = {0, 6, 0x50, 0, 0, 0};

uInt32 BigEndian(const uInt8 *p) { return uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3]; }

void ShowDatalogPathAlert(const VI *vi) {
  uInt8 item[256] = {0};
  (void)RGetIndString(EngineResChain(), item, kDatalogAlertList, 1);
  const ConstPStr name = VIName(vi);
  const std::string message = std::string(reinterpret_cast<const char *>(item + 1), item[0]) + " " +
                              std::string(reinterpret_cast<const char *>(name + 1), name[0]);
  OneButtonAlert(message.c_str(), "OK");
}

// The datalog file's path: a relative one is taken from the VI's path. A
// path that cannot be read is reported (unless absent) and gives
// not-a-path. NULL without memory.
Path ReadDatalogPath(VI *vi, ResRefnum file) {
  Path stored = nullptr;
  const MgErr err = ReadFlatPath(file, FourCharTag("DLLP"), vi->rsrcId, &stored);
  if (err) {
    if (err != kErrNoSuchRes) {
      ShowDatalogPathAlert(vi);
      (void)MarkVIModified(vi, nullptr, kDatalogPathModified);
    }
    return FNotAPath(nullptr);
  }
  if (FIsAbsPath(stored) || !vi->path) return stored;
  Path resolved = FEmptyPath(nullptr);
  if (!resolved || FAddPath(vi->path, stored, resolved) != kErrNone) {
    (void)FDestroyPath(&resolved);
    (void)FDestroyPath(&stored);
    return FNotAPath(nullptr);
  }
  (void)FDestroyPath(&stored);
  return resolved;
}

// The datalog record's type, checked and in machine order: 0, 15 when
// absent, 74 for a damaged one, 2.
MgErr ReadRecordType(VI *vi, ResRefnum file, UHandle *out) {
  *out = Detached(file, FourCharTag("FPTD"), vi->rsrcId);
  if (!*out) return kErrNoSuchRes;
  int32 size = 0;
  MgErr err = TDValidate(**out, AZGetHandleSize(*out), true, &size);
  if (!err) err = TDStandardizeWithin(reinterpret_cast<TypeDesc *>(**out), size, 0, vi->fileVersion, nullptr);
  if (err) {
    (void)AZDisposeHandle(*out);
    *out = nullptr;
    return kErrBadData;
  }
  return kErrNone;
}

// The control map {i16 count, count x u16}, converted in place: 0, 15 when
// absent, 74 for a count that is negative or past the resource's end.
MgErr ReadControlMap(VI *vi, ResRefnum file, UHandle *out) {
  *out = Detached(file, FourCharTag("CPMp"), vi->rsrcId);
  if (!*out) return kErrNoSuchRes;
  uInt8 *bytes = **out;
  const int32 size = AZGetHandleSize(*out);
  const int16 count = size >= 2 ? int16(uInt16(bytes[0]) << 8 | bytes[1]) : -1;
  if (count < 0 || 2 + 2 * int32(count) > size) {
    (void)AZDisposeHandle(*out);
    *out = nullptr;
    return kErrBadData;
  }
  for (int32 i = 0; i <= count; ++i) {
    const uInt16 value = uInt16(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    std::memcpy(bytes + 2 * i, &value, 2);
  }
  return kErrNone;
}

// The type, its data block and the control map of VIs that store them,
// else the default type and two empty blocks: 0 or an error.
MgErr ReadRecordParts(VI *vi, ResRefnum file, VITopLevelFileRecord *record) {
  if (vi->fileVersion > kVersionRetrievalTypes) {
    const MgErr typeErr = ReadRecordType(vi, file, &record->stringList);
    if (typeErr != kErrNoSuchRes) {
      if (typeErr) return typeErr;
      const int32 dataSize = DataSize(reinterpret_cast<const TypeDesc *>(*record->stringList));
      if (dataSize < 0 || !(record->first = AZNewHClr(size_t(dataSize)))) return kErrMemFull;
      const MgErr mapErr = ReadControlMap(vi, file, &record->controlMap);
      return mapErr == kErrNoSuchRes ? kErrNone : mapErr;
    }
  }
  if (AZNewHandleFromPtr(kDefaultRecordTD, &record->stringList, int32(sizeof kDefaultRecordTD)) != kErrNone)
    return kErrMemFull;
  record->first = AZNewHClr(0);
  record->second = AZNewHClr(0);
  return record->first && record->second ? kErrNone : kErrMemFull;
}

void DisposeRecordParts(VITopLevelFileRecord *record) {
  (void)FDestroyPath(&record->path);
  for (UHandle h : {record->stringList, record->first, record->second, record->controlMap})
    if (h) (void)AZDisposeHandle(h);
}
}  // namespace

MgErr LoadVIRetrievalInfo(VI *vi) {
  if ((vi->kind != kVIKindTopLevel && vi->kind != kVIKindTopLevelAlt) || vi->topLevelFile) return kErrNone;
  const ResRefnum file = vi->openResFile;
  uInt8 words[kRecordSize] = {0};
  if (UHandle stored = Detached(file, FourCharTag("DLDR"), vi->rsrcId)) {
    const int32 size = AZGetHandleSize(stored);
    std::memcpy(words, *stored, size_t(size < kRecordSize ? size : kRecordSize));
    (void)AZDisposeHandle(stored);
  }
  for (int32 at : kBigEndianWords) {
    const uInt32 value = BigEndian(words + at);
    std::memcpy(words + at, &value, 4);
  }
  VITopLevelFileRecord record{};
  std::memcpy(&record.kept16, words + 16, 4);
  std::memcpy(&record.kept24, words + 24, 4);
  uInt32 datalogged = 0;
  std::memcpy(&datalogged, words, 4);
  record.path = datalogged ? ReadDatalogPath(vi, file) : FEmptyPath(nullptr);
  MgErr err = record.path ? ReadRecordParts(vi, file, &record) : kErrMemFull;
  UHandle h = nullptr;
  if (!err) err = AZNewHandleFromPtr(&record, &h, kRecordSize);
  if (err) {
    DisposeRecordParts(&record);
    SetLoadErrorUnlessSet(kLoadErrorRetrieval);
    return err;
  }
  vi->topLevelFile = h;
  return kErrNone;
}
