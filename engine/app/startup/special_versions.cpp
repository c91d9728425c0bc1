// The add-on resource files of the engine folder: a file counts as present
// when item 1 of its string list 10000 is a copyright text (it begins with
// "(c)"). Of the two files looked for, only the supervisory-control add-on
// is remembered: the tools menu adds that add-on's submenus.
#include <cstring>

#include "zr/app.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/path.h"
#include "zr/resources.h"

namespace {
constexpr int32 kVersionList = 10000;
constexpr uInt8 kDataSharingFile[] = "\x0F" "zrdatashare.rsc";  // the data-sharing run-time resources
constexpr uInt8 kAddOnFile[] = "\x0D" "zrsupvctl.rsc";           // the supervisory-control add-on

bool gSupervisoryAddOn = false;

// Whether the named file of folder holds the copyright text; a file that
// cannot be read counts as absent, and the failure is logged.
bool HasCopyright(Path folder, ConstPStr name) {
  PathHolder path(FEmptyPath(nullptr));
  MgErr err = path.get() ? FPathCpy(path.get(), folder) : kErrMemFull;
  if (err == kErrNone) err = FAppendName(path.get(), name);
  ResRefnum file = 0;
  if (err == kErrNone) err = ROpenFile(path.get(), kResOpenReadOnly, &file, nullptr, nullptr);
  uInt8 text[256] = {0};
  if (err == kErrNone) {
    err = RGetIndString(file, text, kVersionList, 1);
    (void)RCloseFile(file);  // opened read-only
  }
  if (err != kErrNone) {
    DPrintf("Error %ld reading special version resource", long(err));
    return false;
  }
  return text[0] >= 3 && std::memcmp(text + 1, "(c)", 3) == 0;
}
}  // namespace

void ReadSpecialVersionsIn(Path folder) {
  (void)HasCopyright(folder, kDataSharingFile);
  gSupervisoryAddOn = HasCopyright(folder, kAddOnFile);
}

void ReadSpecialVersions(void) {
  PathHolder engine;
  if (FEngineDirPath(engine.out()) == kErrNone)
    ReadSpecialVersionsIn(engine.get());
  else
    gSupervisoryAddOn = false;
}

bool SupervisoryAddOnInstalled(void) { return gSupervisoryAddOn; }
