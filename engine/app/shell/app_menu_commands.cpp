// The application's own menu commands: the file, window, help and tool
// commands that no VI window handles, the About box and the help text.
// Without a display the About box and the text dialog write their text
// to standard error; commands whose menus or dialogs are not built (the
// VI window's menu handler, the help files, the preferences dialog, the
// recent-files list and run-time menus) are logged and do nothing more.
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "platform/process/debug_output.h"
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/debug.h"
#include "zr/event_oracle.h"
#include "zr/event_filter.h"
#include "zr/event_records.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/main_event_services.h"
#include "zr/manager.h"
#include "zr/memory.h"
#include "zr/panel_windows.h"
#include "zr/path.h"
#include "zr/quit.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/vi_library_cache.h"
#include "zr/window_ops.h"

namespace {
enum : int32 {
  kMenuFile = 25, kMenuFileDialog = 30, kMenuEdit = 26, kMenuOperate = 54, kMenuWindow = 28, kMenuHelp = 33,
  kMenuTools = 36, kMenuRecent = 62,
};
enum : int32 { kTagOpen = 3, kTagClose = 4, kTagCloseAll = 5, kTagExit = 22, kTagExitAlt = 23 };
enum : int32 { kTagClipboard = 6, kTagWindowItem = 0 };
enum : int32 { kTagHelpWindow = 1, kTagHelpIndex = 4, kTagHelpContents = 5, kTagHelpTopic = 8, kTagText = 17,
               kTagAbout = 18 };
constexpr uInt32 kVIFlagCloseAll = 0x80000;
constexpr int32 kAboutOpenFlags = 29;
constexpr uInt32 kTextType = FourCharTag("STRG");
constexpr int32 kTextId = 1202;

VI *VIOfWindow(WindHandle window) {
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if (window && vi->panelWindow == window) return vi;
  return nullptr;
}

void NotBuilt(const char *what, int32 menu, int32 item, int32 tag) {
  DPrintf("DoAppMenuCommand: menu %d item %d tag %d: %s is not built", int(menu), int(item), int(tag), what);
}

void OpenCommand() {
  Bool32 wanted = 1;
  if (RunPluginVI(kPluginOpen, nullptr, 1, 0, &wanted) != kErrNone || wanted)
    (void)OpenInstrument(nullptr, nullptr, kOpenPanel);
}

void CloseCommand(WindHandle window) {
  if (!window) window = WActiveDocWind();
  if (!window) return;
  VI *vi = VIOfWindow(window);
  ObjHeap heap = vi ? vi->fpHeap : nullptr;
  if (heap) FPHeapDeferInc(heap);
  (void)WSendCloseEvent(window);
  // The close may have disposed the VI and its panel heap.
  if (heap && VIOfWindow(window) == vi) FPHeapDeferDec(heap);
}

// Whether Close All closes the VI: no panel heap, flag 0x80000, or not
// running (execution state bits 1-3 clear).
bool CloseAllTakes(const VI *vi) {
  return !vi->fpHeap || (vi->viFlags & kVIFlagCloseAll) || (vi->execState & 0xE) == 0;
}

void CloseAllCommand() {
  std::set<const VI *> marked;
  for (VI *vi = TestSetHead(); vi; vi = vi->next)
    if (CloseAllTakes(vi)) marked.insert(vi);
  for (bool again = true; again;) {
    again = false;
    for (VI *vi = TestSetHead(); vi; vi = vi->next) {
      if (!vi->panelWindow || !marked.erase(vi)) continue;
      (void)WSendCloseEvent(vi->panelWindow);
      again = true;  // the list may have changed: from its head again
      break;
    }
  }
  CloseAllDisposableVIs(0);
  (void)QuitWhenLastVIClosed();
}

// Exit: started as an application and not asked by a VI, the VIs decide
// through the exit-request event when one is registered for it.
void ExitCommand() {
  if (!QuitRequestedByVI() && MgStartedByLauncher()) {
    if (EventOracle::IsEventRegistered(0, kEvSrcUI, kEvTypeAppExit_, kEvLevelApp, 0)) {
      if (PushAppExitData(nullptr) != kErrNone) return;
      AppExitEventRec rec{};
      InitEventRec(&rec.hdr, nullptr, 0, kEvSrcUI, kEvTypeAppExit_, kEvLevelApp);
      const EventRef ref = EventRef::Adopt(new (std::nothrow) AppExitEvent(rec));
      if (ref) (void)EventOracle::DispatchEvent(ref, 0, -1);
      return;
    }
    (void)QuitSequence(1, 0);
    return;
  }
  (void)QuitSequence(0, 0);
}

void ClipboardWindowCommand() {
  if (!gClipVI) return;
  if (gClipVI->panelWindow) WBringToFront(gClipVI->panelWindow);
  else (void)OpenFrontPanel(gClipVI, 0, 2, 1);
}

void Dispatch(int32 menu, int32 item, int32 tag, WindHandle window) {
  if (menu == kMenuFile || menu == kMenuFileDialog) {
    switch (tag) {
      case kTagOpen: OpenCommand(); return;
      case kTagClose: CloseCommand(window); return;
      case kTagCloseAll: CloseAllCommand(); return;
      case kTagExit: case kTagExitAlt: ExitCommand(); return;
      default: NotBuilt("the VI window's menu handler", menu, item, tag); return;
    }
  }
  switch (menu) {
    case kMenuEdit: case kMenuOperate: return;
    case kMenuWindow:
      if (tag == kTagClipboard) ClipboardWindowCommand();
      else if (tag == kTagWindowItem) NotBuilt("the window menu", menu, item, tag);
      return;
    case kMenuHelp:
      switch (tag) {
        case kTagHelpIndex: case kTagHelpContents: WBeep(); return;  // no help files to open
        case kTagHelpWindow: case kTagHelpTopic: NotBuilt("the context help", menu, item, tag); return;
        case kTagText: ShowTextDialog(); return;
        case kTagAbout: ShowAboutBox(); return;
        default: NotBuilt("the VI window's menu handler", menu, item, tag); return;
      }
    case kMenuTools: NotBuilt("the preferences dialog", menu, item, tag); return;
    case kMenuRecent:
      if (!IsBuiltApp()) NotBuilt("the recent-files menu", menu, item, tag);
      return;
    default: NotBuilt("the VI window's menu handler", menu, item, tag); return;
  }
}

// Built applications: the first entry of the application's VI library
// whose name begins with "About" in any case, opened; false when there is
// none or it did not open.
bool OpenAboutVI() {
  const ResRefnum app = AppFileRefnum();
  if (!app || !IsBuiltApp()) return false;
  UHandle names = AZNewHandle(0);  // the listing sizes it in the application zone
  if (!names) return false;
  bool opened = false;
  if (ArchiveListRefnum(app, names, nullptr, nullptr, kArchiveSortNone, 0) == kErrNone &&
      AZGetHandleSize(names) >= 4) {
    const uInt8 *p = *names;
    const uInt8 *end = p + AZGetHandleSize(names);
    int32 count;
    std::memcpy(&count, p, 4);
    p += 4;
    for (int32 i = 0; i < count && !opened && p < end && p + 1 + *p <= end; ++i, p += 1 + *p) {
      if (*p < 5 || strncasecmp(reinterpret_cast<const char *>(p + 1), "About", 5) != 0) continue;
      Path path = FEmptyPath(nullptr);
      if (path && FAppPath(path) == kErrNone && FAppendName(path, p) == kErrNone)
        opened = OpenInstrument(&path, nullptr, kAboutOpenFlags) == kErrNone;
      FDestroyPath(&path);
    }
  }
  (void)AZDisposeHandle(names);
  return opened;
}
}  // namespace

int32 DoAppMenuCommand(int32 menu, int32 item, int32 tag, WindHandle window) {
  // No run-time menu bar is built: every selection is the application's own.
  Dispatch(menu, item, tag, window);
  if (window && menu != 0) NotBuilt("the run-time menu selection", menu, item, tag);
  return 1;
}

void ShowAboutBox(void) {
  Bool32 wanted = 1;
  if (RunPluginVI(kPluginAbout, nullptr, 1, 0, &wanted) == kErrNone && !wanted) return;
  if (OpenAboutVI()) return;
  char line[8 + 256];
  snprintf(line, sizeof line, "About: %s", TheAppGlobals()->longName);
  platform::DebugOutputLine(line);
}

void ShowTextDialog(void) {
  const ResRefnum chain = EngineResChain();
  UHandle text = nullptr;
  if (!chain || RGet(chain, kTextType, kTextId, &text) != kErrNone || !text) {
    DWarn("ShowTextDialog: the text 'STRG' 1202 is missing");
    return;
  }
  // A 32-bit big-endian length, then the text.
  int32 size = 0;
  if (RSize(text, &size) == kErrNone && size >= 4) {
    const uInt8 *p = *text;
    const uInt32 length = uInt32(p[0]) << 24 | uInt32(p[1]) << 16 | uInt32(p[2]) << 8 | p[3];
    const uInt32 shown = length < uInt32(size - 4) ? length : uInt32(size - 4);
    std::string body(reinterpret_cast<const char *>(p + 4), shown);
    platform::DebugOutputLine(body.c_str());
  } else {
    DWarn("ShowTextDialog: the text 'STRG' 1202 is damaged");
  }
  (void)RRelease(text);
}

void RebuildRunTimeMenu(VI * /*vi*/) { DPrintf("RebuildRunTimeMenu: run-time menus are not built"); }
