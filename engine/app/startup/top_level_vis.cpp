// The top-level VIs: those the engine's resources name for start-up (path
// list 200) and the entries flagged top-level of a VI library, the
// application's own library in a built application.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/process/debug_output.h"
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/app_services.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/exit_status.h"
#include "zr/files.h"
#include "zr/find_vi_file.h"
#include "zr/headless.h"
#include "zr/memory.h"
#include "zr/quit.h"
#include "zr/resources.h"
#include "zr/special_folders.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/vi_library.h"
#include "zr/vi_search_path.h"

namespace {
constexpr int32 kStartupVIList = 200;
constexpr int32 kStartupOpenFlags = 0x10C;
constexpr int32 kLibraryAlertList = 14545;
constexpr int32 kNoTopLevelItem = 10;
constexpr int32 kEmptyLibraryItem = 11;
constexpr uInt32 kAnyVIType = FourCharTag("VI* ");
constexpr uInt32 kTemplateVI = FourCharTag("sVIN");
constexpr uInt32 kTemplateControl = FourCharTag("sVCC");
constexpr int32 kOpenModeTemplates = 3;

// The directory of the library open as file: its entries, top-level ones
// first and then by name (letter case aside). A directory that is missing
// or damaged gives its error, so a damaged library is not taken for one
// without VIs.
MgErr SortedDirectory(ResRefnum file, std::vector<ADirEntry> *entries) {
  entries->clear();
  UHandle dir = nullptr;
  int32 count = 0;
  if (const MgErr err = ADirGet(file, &dir, &count)) return err;
  const int32 size = AZGetHandleSize(dir);
  int32 offset = kADirHeaderSize;
  for (int32 i = 0; i < count; ++i) {
    ADirEntry entry;
    int32 next = 0;
    if (const MgErr err = ADirEntryAt(*dir, size, offset, &entry, &next)) {
      entries->clear();
      return err;
    }
    entries->push_back(entry);
    offset = next;
  }
  std::stable_sort(entries->begin(), entries->end(), [](const ADirEntry &a, const ADirEntry &b) {
    const bool topA = a.flags & kADirTopLevel, topB = b.flags & kADirTopLevel;
    if (topA != topB) return topA;
    return PStrCaseCmp(a.name, b.name) < 0;
  });
  return kErrNone;
}

// A one-button alert: without a display, its text on standard error.
void LibraryAlert(int32 item) {
  uInt8 text[256] = {0};
  const ResRefnum chain = EngineResChain();
  if (!chain || RGetIndString(chain, text, kLibraryAlertList, item) != kErrNone)
    PStrCpy(text, item == kEmptyLibraryItem ? reinterpret_cast<ConstPStr>("\x1BThe VI library holds no VIs.")
                                            : reinterpret_cast<ConstPStr>("\x21The VI library has no top-level VI."));
  platform::DebugOutputLine(std::string(reinterpret_cast<const char *>(text + 1), text[0]).c_str());
}

// Opens the top-level entries of the sorted directory: the number opened,
// or a path error that stopped the walk in *err.
int32 OpenTopLevelEntries(const std::vector<ADirEntry> &entries, Path library, int32 flags, MgErr *err) {
  int32 opened = 0;
  for (const ADirEntry &entry : entries) {
    if (!(entry.flags & kADirTopLevel)) break;
    Path path = FEmptyPath(nullptr);
    if (!path) {
      *err = kErrMemFull;
      break;
    }
    MgErr made = FPathCpy(path, library);
    if (made == kErrNone) made = FAppendName(path, entry.name);
    if (made != kErrNone) {
      FDestroyPath(&path);
      *err = made;
      break;
    }
    // A template entry opens as a template.
    if (entry.type == kTemplateVI || entry.type == kTemplateControl) SetAppOpenMode(kOpenModeTemplates);
    (void)OpenShellVI(&path, nullptr, flags);  // a failure is reported there
    ++opened;
  }
  return opened;
}
}  // namespace

void LaunchTopLevelVIs(int32 listId, int32 run) {
  const ResRefnum chain = EngineResChain();
  if (!chain) return;
  for (int32 n = 1;; ++n) {
    Path path = nullptr;
    if (RGetIndPath(chain, &path, listId, n) != kErrNone || !path) break;
    if (!FIsAbsPath(path)) {
      char text[1024] = "";
      (void)FPathToCText(path, text, int32(sizeof text));
      DPrintf("Could not launch VI %s (bad path type)", text);
    } else {
      (void)FResolveSymPath(path);
      if (run) (void)CallPluginVI(path, nullptr);
      else (void)OpenShellVI(&path, nullptr, kStartupOpenFlags);  // takes the path over
    }
    FDestroyPath(&path);
  }
}

MgErr AutoLaunchVIs(void) {
  int32 skip = 0;
  if (CfgGetDefaultC(kCfgBool, "skipAutoLaunchVIs", &skip) != kErrNone || !skip) LaunchTopLevelVIs(kStartupVIList, 0);
  return kErrNone;
}

MgErr OpenLibraryTopLevelVIs(Path library, int32 flags) {
  const bool application = !library;
  ResRefnum file = 0;
  PathHolder libraryPath;
  if (application) {
    file = AppFileRefnum();
    if (!file || !IsBuiltApp()) return kErrArg;
    if (const MgErr err = FAppExePath(libraryPath.out())) return err;
  } else {
    if (const MgErr err = ROpenFile(library, kResOpenReadOnly, &file, nullptr, nullptr)) return err;
    *libraryPath.out() = FEmptyPath(nullptr);
    if (!libraryPath.get() || FPathCpy(libraryPath.get(), library) != kErrNone) {
      (void)RCloseFile(file);
      return kErrMemFull;
    }
  }
  std::vector<ADirEntry> entries;
  const MgErr dirErr = SortedDirectory(file, &entries);
  if (!application) {
    (void)RCloseFile(file);
    if (dirErr != kErrNone) return dirErr;
  }

  MgErr err = kErrNone;
  if (OpenTopLevelEntries(entries, libraryPath.get(), flags, &err) > 0 || err != kErrNone) return err;
  if (application) {
    LibraryAlert(entries.empty() ? kEmptyLibraryItem : kNoTopLevelItem);
    NoteExitFailure(kExitNoneOpened, kErrNotFound);
    return kErrNone;
  }
  // Let the user pick a VI of the library.
  CloseStartupWindows();
  if (AskUserToFindVIFile(libraryPath.get(), kAnyVIType, nullptr) != 1) return kErrCancelled;
  Path chosen = libraryPath.get();
  *libraryPath.out() = nullptr;
  // The library opened: a VI picked from it that fails is reported there,
  // as a top-level entry that fails is, and is no failure of the library.
  (void)OpenShellVI(&chosen, nullptr, flags);
  return kErrNone;
}
