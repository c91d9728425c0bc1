// The settings of a VI being loaded: 'ZRSR' (the current form) or else the
// older 'ZRIN', the check of the saving engine's version against this
// engine's, the file's date and read-only attribute, and the flag words
// normalised by the version that saved them.
//
// Both resources come from the file: every field is read only within the
// resource. A 'ZRSR' shorter than the fields its version stores fails the
// load; a field beyond the end of a shorter 'ZRIN' takes its default (0
// where the older form names none).
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "platform/big_endian.h"
#include "zr/app.h"
#include "zr/memory.h"
#include "zr/vi.h"
#include "zr/vi_loader.h"

namespace viload {
namespace {
constexpr uInt32 kSettingsType = FourCharTag("ZRSR");
constexpr uInt32 kOldSettingsType = FourCharTag("ZRIN");
constexpr int32 kAdmitsVersionId = 4;

// Presence bits of 'ZRSR' byte 17.
constexpr uInt8 kPresentDataSpaceMap = 0x1;
constexpr uInt8 kPresentCode = 0x2;
constexpr uInt8 kPresentBindings = 0x4;

// Versions at which 'ZRSR' gained fields.
constexpr uInt32 kCountsSince = 0x06502020;
constexpr uInt32 kRegionSince = 0x07004005;
constexpr uInt32 kWord4WideSince = 0x07004031;
constexpr uInt32 kWord4Since = 0x07006019;
constexpr uInt32 kKey2Since = 0x07006069;

// Bounded big-endian reads of a resource; beyond its end: the default.
class Fields {
 public:
  Fields(const uInt8 *bytes, int32 length) : bytes_(bytes), length_(length) {}
  bool Holds(int32 at, int32 width) const { return at >= 0 && width <= length_ - at; }
  uInt32 U32(int32 at, uInt32 dflt = 0) const { return Holds(at, 4) ? platform::LoadBig32(bytes_ + at) : dflt; }
  uInt16 U16(int32 at, uInt16 dflt = 0) const { return Holds(at, 2) ? platform::LoadBig16(bytes_ + at) : dflt; }
  uInt8 U8(int32 at) const { return Holds(at, 1) ? bytes_[at] : 0; }
  void Key(int32 at, uInt8 *key) const {
    if (Holds(at, 16))
      std::memcpy(key, bytes_ + at, 16);
    else
      std::memset(key, 0, 16);
  }

 private:
  const uInt8 *bytes_;
  int32 length_;
};

// The bytes a 'ZRSR' of the version must hold.
int32 ZRSRLength(uInt32 version) {
  if (version >= kKey2Since) return 96;
  if (version >= kWord4Since) return 80;
  if (version >= kWord4WideSince) return 82;
  if (version >= kRegionSince) return 78;
  if (version >= kCountsSince) return 76;
  return 68;
}

void FillFromZRSR(Load &load, const Fields &f) {
  VI *vi = load.vi;
  const uInt32 version = vi->fileVersion;
  vi->viFlags = f.U32(4);
  vi->viFlags2 = f.U32(8);
  vi->viFlags4 = f.U32(12);
  const uInt8 presence = f.U8(17);
  load.hasBindings = (presence & kPresentBindings) != 0;
  load.hasCode = (presence & kPresentCode) != 0;
  load.hasDataSpaceMap = (presence & kPresentDataSpaceMap) != 0;
  vi->viWord1 = f.U16(18);
  vi->viWord2 = f.U16(20);
  vi->viWord3 = f.U16(22);
  vi->instrState = f.U32(24);
  vi->execState = int32(f.U32(28));
  vi->priority = int16(f.U16(32));
  vi->kind = int16(f.U16(34));
  vi->execSystem = int32(f.U32(36));
  for (int32 i = 0; i < 3; ++i) vi->viSignature[i] = f.U32(40 + 4 * i);
  f.Key(52, vi->viKey1);
  const bool counts = version >= kCountsSince;
  vi->viCount1 = counts ? f.U32(68) : 1;
  vi->viCount2 = counts ? f.U32(72) : 1;
  vi->savedRegion = version >= kRegionSince ? int16(f.U16(76)) : -1;
  if (version >= kWord4Since)
    vi->viWord4 = f.U16(78);
  else if (version >= kWord4WideSince)
    vi->viWord4 = f.U16(80);  // the low half of an i32 at 78
  else
    vi->viWord4 = 0;
  if (version >= kKey2Since)
    f.Key(80, vi->viKey2);
  else
    std::memset(vi->viKey2, 0, sizeof vi->viKey2);
}

void FillFromZRIN(Load &load, const Fields &f) {
  VI *vi = load.vi;
  vi->viFlags = f.U32(0);
  load.hasCode = f.U32(16) != 0;
  load.hasDataSpaceMap = f.U32(28) != 0;
  load.hasBindings = false;
  vi->viWord1 = f.U16(44);
  vi->instrState = f.U32(52);
  vi->viWord2 = f.U16(84);
  vi->viWord3 = f.U16(86);
  vi->priority = int16(f.U16(88));
  vi->kind = int16(f.U16(90));
  vi->viFlags2 = f.U32(400);
  vi->execSystem = int32(f.U32(404, 1));
  vi->execState = int32(f.U32(412, 1));
  vi->viFlags4 = f.U32(424);
  f.Key(460, vi->viKey1);
  vi->viWord4 = 0;
  vi->viCount1 = vi->viCount2 = 1;
  vi->savedRegion = -1;
  std::memset(vi->viKey2, 0, sizeof vi->viKey2);
}

// Step 5: a VI saved by a newer engine is admitted by its own 'vers' 4;
// one older than the oldest readable version is refused.
bool CheckVersion(const Load &load) {
  const uInt32 version = load.vi->fileVersion;
  const uInt32 engine = EngineVersion();
  if (version > engine) {
    UHandle admits = nullptr;
    bool admitted = false;
    if (RGet(load.file, kResVersionType, kAdmitsVersionId, &admits) == kErrNone && admits) {
      admitted = AZGetHandleSize(admits) >= 4 && platform::LoadBig32(*admits) <= engine;
      (void)RRelease(admits);
    }
    if (!admitted) return Fail(kLoadErrTooNew);
  }
  if (version < EngineOldestReadableVersion()) return Fail(kLoadErrTooOld);
  return true;
}

// Step 4: the settings, the form decided by which resource exists.
bool ReadStoredSettings(Load &load) {
  VI *vi = load.vi;
  UHandle h = nullptr;
  if (RGet(load.file, kSettingsType, vi->rsrcId, &h) == kErrNone && h) {
    const Fields f(*h, AZGetHandleSize(h));
    vi->fileVersion = f.U32(0);
    const bool whole = f.Holds(0, ZRSRLength(vi->fileVersion));
    if (whole) FillFromZRSR(load, f);
    (void)RRelease(h);
    if (!whole) return Fail(kLoadErrSettings);
    return CheckVersion(load);
  }
  if (RGet(load.file, kOldSettingsType, vi->rsrcId, &h) != kErrNone || !h) return Fail(kLoadErrSettings);
  const Fields f(*h, AZGetHandleSize(h));
  vi->fileVersion = f.U32(96);
  FillFromZRIN(load, f);
  (void)RRelease(h);
  return CheckVersion(load);
}

// Step 7: the file's modification date and whether it is read-only.
bool ReadFileDate(Load &load) {
  uInt32 seconds = 0;
  int32 readOnly = 0;
  if (RGetModDate(load.path, load.file, &seconds, &readOnly) != kErrNone) return Fail(kLoadErrSettings);
  load.vi->fileModDate = seconds;
  if (readOnly) load.vi->viFlags2 |= kVI2ReadOnly;
  return true;
}

// Step 10: flag words normalised by the saving version.
void NormaliseFlags(Load &load) {
  VI *vi = load.vi;
  const uInt32 version = vi->fileVersion;
  load.reentrant = (vi->viFlags & kVIReentrant) != 0;
  vi->viFlags &= ~kVIReentrant;
  if (version < 0x07006062) vi->viFlags &= ~0x8000000u;
  if (version < 0x06502011) vi->viFlags2 &= ~0x00C00000u;
  if (version < 0x07006011 && (vi->viFlags2 & kVI2Polymorphic)) vi->viFlags2 |= kVI2PolyCompanion;
  if (vi->viFlags & (kVISubVIBad | kVISubVIBusy)) {
    vi->viFlags &= ~(kVISubVIBad | kVISubVIBusy);
    if (!(vi->viFlags & 0x80410007u)) vi->execState = (vi->execState & ~0xF) | kExecStateIdle;
  }
  vi->viFlags &= ~0x80u;
  vi->viFlags2 &= ~0x20C00u;
  vi->viFlags3 &= 0xFFE032FAu;
  vi->instrState &= 0xFBF5B23Fu;
  if (version < 0x07006052) vi->viFlags2 &= ~0x80000010u;
  vi->instrState |= kInstrClosed;
  if (load.RemoteCopy()) vi->viFlags2 |= kVI2RemoteCopy;
  vi->instrState &= ~0x20000000u;
  vi->viFlags &= ~0x60000000u;
  vi->viFlags |= 0x2200u;
  if (load.Dialog()) {
    vi->kind = kVIKindPanelOnly;
    vi->viFlags2 = kVI2NoWindowCount;
  }
}

}  // namespace

bool ReadSettings(Load &load) {
  VI *vi = load.vi;
  if (!ReadStoredSettings(load)) return false;
  if ((vi->viFlags & kVISubroutine) && (vi->instrState & kInstrDebugging)) {
    DPrintf("Fixing instrState, remove viDebugCapable from subroutine VI");
    vi->instrState &= ~kInstrDebugging;
  }
  vi->instrState &= ~0x10000000u;

  // Step 6.
  if ((vi->execState & 0xF) != kExecStateBad) vi->execState = (vi->execState & ~0xF) | kExecStateIdle;
  if (load.inLibrary)
    vi->viFlags3 |= kVI3InLibrary;
  else
    vi->viFlags3 &= ~kVI3InLibrary;
  vi->openResFile = load.file;
  vi->viFlags2 &= ~0x41u;
  if (!ReadFileDate(load)) return false;

  // Step 8: the record takes over the path; the presence bits were kept
  // aside by the readers.
  vi->path = load.path;
  load.path = nullptr;
  load.stage = kStageSettings;
  vi->viFlags |= 0x2000000u;

  // Step 9.
  if (vi->viFlags & kVISubroutine) {
    vi->priority = 5;
    vi->execSystem = -1;
  } else if (vi->priority > 4) {
    vi->priority = 4;
  }
  NormaliseFlags(load);
  return true;
}

}  // namespace viload
