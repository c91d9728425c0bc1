// Loading subroutine code files ('ZRSB'): the code of a code interface
// node or of a subroutine that other code calls, stored as a 'ZRSB'
// resource with its platform ('PLAT') and, when it calls others, its link
// info ('LIsb'), all named like the subroutine. The code is looked for in
// the VI file being loaded first, else as a file of its own near its link
// path. A file is closed exactly once, and never when it is the VI file
// the loader reads.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/extcode.h"
#include "zr/find_vi_file.h"
#include "zr/link_info.h"
#include "zr/linker_load.h"
#include "zr/memory.h"
#include "zr/panel_load.h"
#include "zr/server.h"
#include "zr/unit_access.h"
#include "zr/vi_search_path.h"

#define OH_SOURCE "linker"

namespace {
constexpr uInt8 kSubrExtension[] = "\004.qsb";
// The status of a subroutine whose code cannot be used here.
constexpr int32 kSubrRefused = 15;
// Items of the load alerts.
enum : int32 {
  kAlertTooOld = 3,
  kAlertTooNew = 4,
  kAlertTempFile = 5,
  kAlertMissing = 8,
  kAlertMissingAt = 9,
  kAlertNotCIN = 12,
};

bool HasExtension(ConstPStr name) {
  for (int32 i = 1; i <= name[0]; ++i)
    if (name[i] == '.') return true;
  return false;
}

// The named resource, detached from its file (an AZ handle the caller
// owns); NULL when it is missing or cannot be detached.
UHandle DetachNamed(ResRefnum file, uInt32 type, ConstPStr name) {
  UHandle h = nullptr;
  if (RGetNamed(file, type, name, &h) != kErrNone || !h) return nullptr;
  if (const MgErr err = RDetach(h)) {
    OH_PRINTF("RDetach failed (%d)", int(err));
    return nullptr;
  }
  return h;
}

// The code (a DS handle the caller keeps) prepared and wrapped in a
// subroutine record: 0 with *out, else the preparation's error (the
// alerts shown).
MgErr PrepareRecord(UHandle code, ConstPStr name, SubrRecord **out) {
  *out = nullptr;
  ExtCodeHeader *header = nullptr;
  MgErr err = PrepExternalCode(code, &header, name, ExtCodeRoutineTable());
  if (err == kExtErrTooOld) objheap::LinkLoadAlert(kAlertTooOld, name);
  if (err == kExtErrTooNew) objheap::LinkLoadAlert(kAlertTooNew, name);
  if (err == kExtErrTempFile) objheap::LinkLoadAlert(kAlertTempFile, name);
  if (err != kErrNone) return err;
  SubrRecord *record = NewSubrRecord(0);
  if (!record) {
    UnloadExternalCode(header);
    return kErrMemFull;
  }
  record->kind = header->kind;
  record->version = int32(header->version);
  record->entry = header->module ? header->entry : header->entryAddress;
  record->code = header;
  *out = record;
  return kErrNone;
}

// The record's public, made from its link info when it has some: the
// status (0 when no public could be made; the record is then freed).
int32 Publish(SubrRecord *record, ConstPStr name, Path path, UHandle linkInfo) {
  if (!linkInfo) {
    if (LinkCreatePublic(record, name, kLinkSubroutine, nullptr, path, nullptr) == kErrNone) return kLoadStatusLoaded;
    DisposeSubrRecord(record, 1);
    return kLoadStatusFailed;
  }
  const int32 status = AddLinkInfo(record, kLinkSubroutine, linkInfo, path, 0);
  AZDisposeHandle(linkInfo);
  if (!FindLinkObj(name, kLinkSubroutine, record)) {
    DisposeSubrRecord(record, 1);
    return kLoadStatusFailed;
  }
  // Items of its own that did not load wait for their publics; the
  // subroutine itself is loaded, and its callers bind to it.
  return LoadStatusSucceeded(status) || status == kLoadStatusStop || status == kLoadStatusGoOn ? status : kLoadStatusLoaded;
}

// Loads the subroutine of name from its file: the status, *out the record
// when one was made.
int32 LoadFromFile(ResRefnum file, ConstPStr name, Path path, uInt32 publicClass, SubrRecord **out) {
  *out = nullptr;
  UHandle platform = nullptr;
  if (RGetNamed(file, kResPlatformType, name, &platform) != kErrNone || !platform) {
    OH_PRINTF("RGetNamed error");
    objheap::LinkLoadAlert(path ? kAlertMissingAt : kAlertMissing, name, path);
    return kSubrRefused;
  }
  const bool thisPlatform =
      AZGetHandleSize(platform) >= 4 && std::memcmp(*platform, kResThisPlatform, sizeof kResThisPlatform) == 0;
  (void)RRelease(platform);
  if (!thisPlatform) return kSubrRefused;
  UHandle code = nullptr;
  if (RGetNamed(file, kLinkSubroutine, name, &code) != kErrNone || !code) {
    objheap::LinkLoadAlert(path ? kAlertMissingAt : kAlertMissing, name, path);
    return kSubrRefused;
  }
  int32 resId = 0;
  uInt32 type = 0;
  uInt8 resName[256];
  (void)RGetInfo(code, &resId, &type, resName);
  if (const MgErr err = RDetach(code)) {
    OH_PRINTF("RDetach failed (%d)", int(err));
    return kSubrRefused;
  }
  // A file saved under another name keeps the old name in its link info.
  UHandle linkInfo = DetachNamed(file, kLinkInfoSubroutineType, name);
  if (linkInfo && LinkInfoSetOwnerName(linkInfo, name) != kErrNone) {
    // Published under its old name the subroutine would never be found.
    AZDisposeHandle(linkInfo);
    AZDisposeHandle(code);
    return kLoadStatusFailed;
  }
  // Code is prepared from a data-space handle; the resource is an AZ one.
  if (AZToDSHandle(&code) != kErrNone) {
    AZDisposeHandle(code);
    if (linkInfo) AZDisposeHandle(linkInfo);
    return kSubrRefused;
  }
  SubrRecord *record = nullptr;
  const MgErr err = PrepareRecord(code, name, &record);
  const bool fromDataSpace = publicClass == kLinkDataSpace;
  if (err == kErrNone && record->kind != kSubrKindCIN && fromDataSpace && !RTIsEmbeddedTarget()) {
    // A data space calls nothing but code interface nodes.
    objheap::LinkLoadAlert(kAlertNotCIN, name);
    DisposeSubrRecord(record, 1);
    record = nullptr;
  }
  // Code a data space or a target calls, and every code interface node,
  // can be read back from the temporary resource file. Without its copy
  // (the failure is logged) the subroutine still runs.
  if (record && (fromDataSpace || record->kind == kSubrKindCIN || RTIsEmbeddedTarget()))
    (void)objheap::SubrKeepCopy(record, *code, DSGetHandleSize(code), name);
  DSDisposeHandle(code);  // the prepared code keeps its own copy
  if (!record) {
    if (linkInfo) AZDisposeHandle(linkInfo);
    return kSubrRefused;
  }
  // A code interface node reads its sub-resources from its own id on.
  if (record->kind == kSubrKindCIN) SetCustomPictBase(resId);
  const int32 status = Publish(record, name, path, linkInfo);
  if (status != kLoadStatusFailed) *out = record;
  return status;
}

// A code interface node is told it is loaded: it gets its unit-access
// record unless its interface needs none, then its load entry runs.
void InitCIN(SubrRecord *record, const LinkObj *pub) {
  if (!pub || (pub->flags & kLinkBad)) return;
  SubrEntryProc load = nullptr;
  bool needsUnit = true;
  if (record->version < 4) {
    record->callWords[0] = 0;
    record->callWords[1] = kSubrMsgLoad;
    record->callWords[2] = uInt32(uintptr_t(ExtCodeRoutineTable()));
    load = reinterpret_cast<SubrEntryProc>(record->entry);
  } else if (record->entry) {
    SubrEntryProc query = nullptr;
    std::memcpy(&load, static_cast<uInt8 *>(record->entry) + kSubrTableLoad, sizeof load);
    std::memcpy(&query, static_cast<uInt8 *>(record->entry) + kSubrTableUnitQuery, sizeof query);
    needsUnit = !query || query(record) != 0;
  }
  if (needsUnit && !(record->unitAccess = NewUnitAccessDefault(0)))
    OH_WARN("We failed to allocate unit access for a CIN");
  if (load) (void)load(record);
}
}  // namespace

int32 SubrLoadMethod(ConstPStr name, Path ownerPath, Path linkPath, uInt32 publicClass, const TypeDesc *,
                     SubrRecord **out) {
  if (out) *out = nullptr;
  ResRefnum file = 0;
  PathHolder found(nullptr);
  Path path = nullptr;
  UHandle probe = nullptr;
  int32 status = kLoadStatusFailed;
  if (LinkCurrentVIFile() && RGetNamed(LinkCurrentVIFile(), kLinkSubroutine, name, &probe) == kErrNone && probe) {
    file = LinkCurrentVIFile();
    path = LinkCurrentVIPath();
    status = kLoadStatusLoaded;
  } else {
    uInt8 fileName[256];
    PStrCpy(fileName, name);
    if (!HasExtension(fileName) && PStrCat(fileName, kSubrExtension) != name[0] + kSubrExtension[0]) return kLoadStatusFailed;
    *found.out() = objheap::LinkResolveLoadPath(name, ownerPath, linkPath);
    if (!found.get()) return kLoadStatusFailed;
    PathHolder ownerFolder(FEmptyPath(nullptr));
    if (!FIsAbsPath(found.get()) && ownerPath && ownerFolder.get() && FDirName(ownerPath, ownerFolder.get()) == kErrNone &&
        FExists(ownerFolder.get()) == 2) {
      if (FPathCpy(found.get(), ownerFolder.get()) != kErrNone || FAppendName(found.get(), fileName) != kErrNone)
        return kLoadStatusFailed;
    }
    const int32 answer = objheap::LinkReportLoading(fileName, nullptr, kLinkSubroutine, 0);
    int32 inLibrary = 0;
    status = answer == kLoadStatusStop ? kLoadStatusStop
                                 : FindVIFile(found.get(), fileName, kFindSubroutineType, 1, &file, &inLibrary);
    path = found.get();
  }
  if (!LoadStatusSucceeded(status)) {
    objheap::LinkSetUnboundFunction();
    return status;
  }
  if (publicClass != kLinkDataSpace && publicClass != kLinkSubroutine) {
    char text[5];
    objheap::LinkClassText(publicClass, text);
    OH_PRINTF("SubrLoadMethod: unexpected reference class %s", text);
  }
  SubrRecord *record = nullptr;
  status = LoadFromFile(file, name, path, publicClass, &record);
  if (record && record->kind == kSubrKindCIN) InitCIN(record, FindLinkObj(name, kLinkSubroutine, record));
  if (file != LinkCurrentVIFile()) (void)RCloseFile(file);
  if (!record) objheap::LinkSetUnboundFunction();
  if (out) *out = record;
  return status;
}

#undef OH_SOURCE
