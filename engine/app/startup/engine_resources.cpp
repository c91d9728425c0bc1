// The engine's resource chain ("zrapp.rsc" beside the engine, then the
// resource files its path list 102 names, relative to its folder) and the
// application file (the launcher's own file), both opened read-only at the
// start event and closed at shutdown. The extension tables of the file
// manager come from the chain's 'EXTL' resources. "zrapp.rsc" is always
// delivered with the engine, so without it the start fails.
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/byte_order.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/strings.h"

namespace {
constexpr int32 kChainCapacity = 7;
constexpr int32 kChainPathList = 102;
constexpr uInt32 kExtensionTableType = FourCharTag("EXTL");

ResRefnum gChainFiles[kChainCapacity];
int32 gChainCount = 0;
ResRefnum gChain = 0;
ResRefnum gAppFile = 0;

void CloseChainFiles() {
  for (int32 i = 0; i < gChainCount; ++i) (void)RCloseFile(gChainFiles[i]);  // opened read-only
  gChainCount = 0;
}

MgErr OpenReadOnly(Path path, ResRefnum *refnum) { return ROpenFile(path, kResOpenReadOnly, refnum, nullptr, nullptr); }

// Opens the files of the path list after the first one. A list that names
// a file that cannot be opened leaves the chain unbuilt (returns that
// error); more files than the chain holds fails the start with 74.
MgErr OpenListedFiles(Path folder, bool *tooMany) {
  for (int32 n = 1;; ++n) {
    PathHolder relative;
    const MgErr err = RGetIndPath(gChainFiles[0], relative.out(), kChainPathList, n);
    if (err == kErrNoSuchRes) return kErrNone;
    if (err != kErrNone) return err;
    if (gChainCount == kChainCapacity) {
      WAlert(reinterpret_cast<ConstPStr>("\x1BToo many app resource files"));
      *tooMany = true;
      return kErrBadData;
    }
    PathHolder file(FEmptyPath(nullptr));
    if (!file.get()) return kErrMemFull;
    MgErr joined = FAddPath(folder, relative.get(), file.get());
    if (joined == kErrNone) joined = OpenReadOnly(file.get(), &gChainFiles[gChainCount]);
    if (joined != kErrNone) return joined;
    ++gChainCount;
  }
}

MgErr OpenChain(Path folder) {
  PathHolder first(FEmptyPath(nullptr));
  MgErr err = first.get() ? FPathCpy(first.get(), folder) : kErrMemFull;
  if (err == kErrNone) err = FAppendName(first.get(), reinterpret_cast<ConstPStr>("\x09zrapp.rsc"));
  if (err != kErrNone) return err;
  err = OpenReadOnly(first.get(), &gChainFiles[0]);
  if (err != kErrNone) return err;
  gChainCount = 1;
  bool tooMany = false;
  if (OpenListedFiles(folder, &tooMany) != kErrNone || ROpenChain(&gChain, gChainCount, gChainFiles) != kErrNone) {
    gChain = 0;
    CloseChainFiles();
  }
  return tooMany ? kErrBadData : kErrNone;
}

// The engine's own resource files did not open: the start ends with the
// error after the alert.
MgErr ChainFailed(MgErr err) {
  WAlert(reinterpret_cast<ConstPStr>("\x1EUnable to open resource files."));
  return err;
}

// 'EXTL' id of the chain as a detached handle with its count word in
// machine order; NULL when missing or too short to hold the count.
UHandle DetachedExtensionTable(int32 id) {
  UHandle h = nullptr;
  if (!gChain || RGet(gChain, kExtensionTableType, id, &h) != kErrNone || RDetach(h) != kErrNone) return nullptr;
  if (AZGetHandleSize(h) < 4) {
    AZDisposeHandle(h);
    return nullptr;
  }
  RevBL(*h);
  return h;
}
}  // namespace

MgErr OpenEngineResources(void) {
  PathHolder folder;
  const MgErr err = FEngineDirPath(folder.out());
  return err != kErrNone ? ChainFailed(err) : OpenEngineResourcesIn(folder.get());
}

MgErr OpenEngineResourcesIn(Path folder) {
  // A listed file that does not open leaves the chain unbuilt: the version
  // check then fails the start.
  if (const MgErr chainErr = OpenChain(folder)) return ChainFailed(chainErr);
  FSetExtensionTables(DetachedExtensionTable(0), DetachedExtensionTable(1));

  PathHolder exe;
  MgErr err = FAppExePath(exe.out());
  if (err == kErrNone) err = ROpenAppFile(exe.get(), kResOpenReadOnly, &gAppFile);
  if (err == kErrArg && !MgStartedByLauncher()) err = kErrNone;
  // A launcher without resources is no application; a damaged application
  // is reported there and ends the start with its error.
  err = CheckAppFile(err, gAppFile);
  if (err != kErrNone) DPrintf("the application file's library cannot be opened: error %d", int(err));
  return err;
}

void CloseEngineResources(void) {
  if (gAppFile) (void)RCloseFile(gAppFile);  // opened read-only
  gAppFile = 0;
  if (gChain) (void)RCloseFile(gChain);
  gChain = 0;
  CloseChainFiles();
}

ResRefnum EngineResChain(void) { return gChain; }
ResRefnum *EngineResChainVariable(void) { return &gChain; }
ResRefnum AppFileRefnum(void) { return gAppFile; }
