// The type maps, default data and code of a VI being loaded: the
// connector-pane map 'CPTM', the data-space map 'DSTM' with its default
// data 'DFDS', and the compiled code 'VICD'.
//
// Every stored descriptor is checked whole against the resource before it
// is converted to machine order at the VI's version (the mutation version
// of the load). The data space's header holds run-time addresses and
// state, so whatever the file stored there is cleared before anything
// reads it.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/compiled_code.h"
#include "zr/data_size.h"
#include "zr/data_space.h"
#include "zr/editor.h"
#include "zr/exec_abi.h"
#include "zr/flatten.h"
#include "zr/link_info.h"
#include "zr/memory.h"
#include "zr/type_desc.h"
#include "zr/type_mutation.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"

namespace viload {
namespace {

constexpr uInt32 kConnPaneType = FourCharTag("CPTM");
constexpr uInt32 kDataSpaceMapType = FourCharTag("DSTM");
constexpr uInt32 kDefaultDataType = FourCharTag("DFDS");
constexpr uInt32 kCodeType = FourCharTag("VICD");
constexpr uInt32 kPlatform = FourCharTag("i386");
constexpr uInt32 kCodeModified = 0x10000004;
constexpr uInt8 kMapNoDefaultData = 0x08;  // flag 0x800 of the map's type word
constexpr uInt32 kStringBoundsSince = 0x04502005;

// A stored descriptor resource as a DS handle in machine order: 0, 2, or
// 74 when the resource is missing or does not hold a sound descriptor.
MgErr ReadDescriptor(const Load &load, uInt32 type, UHandle *out) {
  *out = nullptr;
  UHandle stored = nullptr;
  if (RGet(load.file, type, load.vi->rsrcId, &stored) != kErrNone || !stored) return kErrBadData;
  int32 size = 0;
  MgErr err = TDValidate(*stored, AZGetHandleSize(stored), true, &size);
  UHandle td = nullptr;
  if (err == kErrNone) {
    td = DSNewHandle(size_t(size));
    if (td)
      std::memcpy(*td, *stored, size_t(size));
    else
      err = kErrMemFull;
  }
  (void)RRelease(stored);
  if (err == kErrNone) {
    const uInt32 version = load.vi->fileVersion;
    err = TDStandardizeMutate(*td, 0, version < kCurrentTDVersion, version < kStringBoundsSince) == kErrNone
              ? kErrNone
              : kErrBadData;
  }
  if (err != kErrNone && td) DSDisposeHandle(td);
  if (err == kErrNone) *out = td;
  return err;
}

// A 32-bit word of a descriptor handle, when it lies inside it.
bool WordWithin(UHandle h, const TypeDesc *at, int32 offset, uInt32 *word) {
  const int32 from = int32(at - *h) + offset;
  if (from < 0 || from + 4 > DSGetHandleSize(h)) return false;
  std::memcpy(word, *h + from, 4);
  return true;
}

// The offset past the name wrappers of the descriptor at `at` of the
// handle, each wrapper's header and name length read only inside it: -1
// when one runs past the end.
int32 SkipNamesWithin(UHandle h, int32 at) {
  const int32 size = DSGetHandleSize(h);
  while (at + 4 <= size && (*h)[at + 2] == TypeCode::NamedType) {
    if (at + 9 > size) return -1;
    at += 8 + PStrPaddedSize(*h + at + 8);
  }
  return at;
}

// The 32-bit word at byte 4 of the first element of the handle's
// descriptor, name wrappers skipped on both, when every byte read on the
// way lies inside the handle. A descriptor that is sound on its own may
// still hold no element (a count read from a scalar's body) or wrap its
// first one past its end.
bool FirstElementWord(UHandle h, uInt32 *word) {
  const int32 outer = SkipNamesWithin(h, 0);
  if (outer < 0 || outer + 6 > DSGetHandleSize(h) || TDCount(*h + outer) < 1) return false;
  const int32 first = SkipNamesWithin(h, outer + 6);
  return first >= 0 && WordWithin(h, *h + first, 4, word);
}

// Step 14: the connector pane, and the type reference of a control or a
// polymorphic VI.
bool ReadConnectorPane(Load &load) {
  VI *vi = load.vi;
  UHandle map = nullptr;
  const MgErr err = ReadDescriptor(load, kConnPaneType, &map);
  if (err != kErrNone) return Fail(err == kErrMemFull ? kLoadErrMemory : kLoadErrConnPane);
  vi->connPane = map;
  uInt32 word = 0;
  if (vi->kind == kVIKindControl && (vi->viFlags & 0x200000)) {
    if (!WordWithin(map, *map, 4, &word)) return Fail(kLoadErrConnPane);
    vi->typeRef = word;
  } else if (vi->viFlags2 & kVI2Polymorphic) {
    if (!FirstElementWord(map, &word)) return Fail(kLoadErrConnPane);
    vi->typeRef = word;
  }
  return true;
}

// The flatten flags that read data stored by the version.
int32 FlatFlagsOfVersion(uInt32 version) {
  if (version <= 0x04502003) return kFlatOld450;
  if (version <= 0x06001FFF) return kFlatOld600b;
  if (version <= 0x06002054) return kFlatOld600;
  if (version <= 0x07004033) return kFlatOld700a;
  if (version <= 0x07007FFF) return kFlatOld700b;
  return 0;
}

// Step 16's header check: a header that is not 336 bytes must be an opaque
// block whose size word can be corrected; the VI then has a mismatch.
bool CheckHeader(Load &load, TypeDesc *map) {
  if (TDCode(TDPSkipNames(map)) != TypeCode::Cluster || TDCount(map) < 1) return Fail(kLoadErrDataSpaceMap);
  TypeDesc *header = TDPSkipNames(const_cast<TypeDesc *>(TDPFirstElement(map)));
  if (DataSize(header) == ZR_DS_HEADER_SIZE) return true;
  const uInt8 code = TDCode(header);
  if ((code != 0x60 && code != TypeCode::OpaqueBlock) || TDSize(header) < 8) return Fail(kLoadErrDataSpaceMap);
  TDPutI32(header, 4, ZR_DS_HEADER_SIZE);
  load.headerMismatch = true;
  return true;
}

// Step 16: the default data space from the map and 'DFDS'. The stream
// holds only the elements whose defaults differ from their types'; a map
// flagged 0x800 has no stream at all. The header is never stored, so it
// takes no bytes of the stream; it is cleared after the build and its
// fields set.
bool BuildDataSpace(Load &load) {
  VI *vi = load.vi;
  if (!CheckHeader(load, *vi->dsTypeDesc)) return false;
  UHandle defaults = nullptr;
  if (!(TDFlags(*vi->dsTypeDesc) & kMapNoDefaultData) &&
      (RGet(load.file, kDefaultDataType, vi->rsrcId, &defaults) != kErrNone || !defaults))
    return Fail(kLoadErrDefaultData);
  UHandle ds = DSNewHClr(size_t(DataSize(*vi->dsTypeDesc)));
  const bool built = ds && FillDefaultClusterData(reinterpret_cast<TypeDesc **>(vi->dsTypeDesc), defaults,
                                                  FlatFlagsOfVersion(vi->fileVersion), *ds) >= 0;
  if (defaults) (void)RRelease(defaults);
  if (!built) {
    if (ds) DSDisposeHandle(ds);
    return Fail(ds ? kLoadErrDefaultData : kLoadErrMemory);
  }
  std::memset(*ds, 0, ZR_DS_HEADER_SIZE);  // the header word 272 of VIs before 0x05008007 among them
  DSField<UHandle>(*ds, ZR_DS_TYPE_MAP) = vi->dsTypeDesc;
  DSField<VI *>(*ds, ZR_DS_VI) = vi;
  DSField<uInt8>(*ds, ZR_DS_MISMATCH) = load.headerMismatch ? 1 : 0;
  vi->dataSpace = ds;
  return true;
}

// Step 15 and 16.
bool ReadDataSpace(Load &load) {
  if (!load.hasDataSpaceMap) return true;
  UHandle map = nullptr;
  const MgErr err = ReadDescriptor(load, kDataSpaceMapType, &map);
  if (err != kErrNone) return Fail(err == kErrMemFull ? kLoadErrMemory : kLoadErrDataSpaceMap);
  load.vi->dsTypeDesc = map;
  return BuildDataSpace(load);
}

// The platform word of a code block: at 4 in the current header (tagged
// "code" at 20), at 16 in the older one.
uInt32 CodePlatform(const uInt8 *block) {
  uInt32 tag, platform;
  std::memcpy(&tag, block + ZR_CODE_ENTRY_TAG, 4);
  std::memcpy(&platform, block + (tag == kTagCodeEntry ? ZR_CODE_PLATFORM : ZR_CODE_OLD_PLATFORM), 4);
  return platform;
}

void MarkCodeModified(VI *vi) { (void)MarkVIModified(vi, nullptr, kCodeModified); }

// Step 18.
bool ReadCode(Load &load) {
  VI *vi = load.vi;
  if (load.RemoteCopy() || load.WithoutCode() || load.Dialog()) return true;
  // Proxy kinds run the code of the VI they stand for and never dispose of
  // a code block: one read for them from a file would never be released.
  const bool sharesCode = vi->kind == kVIKindProxyCaller || vi->kind == kVIKindProxy;
  UHandle block = nullptr;
  if (!load.hasCode || load.headerMismatch || sharesCode ||
      RGet(load.file, kCodeType, vi->rsrcId, &block) != kErrNone || !block) {
    MarkCodeModified(vi);
    return true;
  }
  const int32 length = AZGetHandleSize(block);
  const bool sound = length >= ZR_CODE_HEADER_SIZE && CodePlatform(*block) == kPlatform;
  if (sound && (vi->modFlags & kCodeModified) != kCodeModified) {
    if (NewVICode(*block, size_t(length), &vi->code) == kErrNone) {
      const uInt32 self = 0, owner = uInt32(uintptr_t(vi));
      std::memcpy(vi->code->writable + ZR_CODE_SELF, &self, 4);
      std::memcpy(vi->code->writable + ZR_CODE_VI, &owner, 4);
    } else {
      MarkCodeModified(vi);
    }
  }
  (void)RRelease(block);
  return sound || Fail(kLoadErrPlatform);
}

// Step 19.
bool CheckCompileNeeded(Load &load) {
  VI *vi = load.vi;
  if (vi->code) return true;
  if (!load.WithoutCode() && !load.Dialog() && !load.RemoteCopy() && !(vi->instrState & kInstrCompileNeeded)) {
    DPrintf("Expected viCompileNeeded, %d", int(vi->instrState & kInstrCompileNeeded));
    return Fail(kLoadErrNotCompiled);
  }
  vi->viFlags &= ~kVICompileBad;
  if (!(vi->viFlags & 0x8040001Fu)) vi->execState = (vi->execState & ~0xF) | kExecStateIdle;
  return true;
}

}  // namespace

bool ReadTypeMapsAndCode(Load &load) {
  VI *vi = load.vi;
  if (!ReadConnectorPane(load) || !ReadDataSpace(load)) return false;
  // Step 17.
  if (vi->kind != kVIKindUnlisted && vi->dataSpace) {
    const MgErr err = DetachLinkInfo(load, kLinkInfoDataSpaceType, &load.dsLinks);
    if (err != kErrNone) return Fail(err == kErrMemFull ? kLoadErrMemory : kLoadErrDataSpaceLinks);
  }
  return ReadCode(load) && CheckCompileNeeded(load);
}

}  // namespace viload
