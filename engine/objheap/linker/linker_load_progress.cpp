// The progress of a top-level load: the loaders report each item they
// load (action 1) and each folder they search (action 2); the progress
// counts the items and takes its title from the first one. At the first
// search a dialog opens that shows what is loaded and searched and lets
// the user skip an item (3), look for it himself (4) or stop the load
// (5, which he confirms, or turns into 6: go on without the missing
// items). The dialog is never drawn: it holds its controls' texts and
// states, and its buttons are pressed by a script. Its texts change at
// most every 500 ms for the same action, on the progress's clock.
#include <chrono>
#include <cstring>
#include <new>
#include <thread>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/linker_load.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/time.h"
#include "zr/vi_search_path.h"

#define OH_SOURCE "linker"

namespace {
constexpr int32 kNoAnswer = -1;
constexpr int32 kProgressDialog = 6306;
constexpr int32 kActionTitles = 318;
constexpr int32 kProgressTexts = 15000;
constexpr int32 kCountText = 11;
constexpr uInt32 kUpdateInterval = 500;
// How long a cancelled file dialog waits for the progress to answer, and
// the pause between two questions.
constexpr uInt32 kCancelPollMs = 2000;
constexpr int32 kCancelPollStepMs = 20;
constexpr int32 kControls = 8;
enum : int32 { kItemControl = 1, kFolderControl = 2, kClassControl = 3, kActionControl = 6, kCountControl = 7 };

struct ProgressState {
  int32 answer = kNoAnswer;  // a pending 5 or 6
  DialogRef dialog = nullptr;
  int32 items = 0;
  uInt32 lastUpdate = 0;
  int32 lastAction = 0;
  uInt32 lastClass = 0;
  bool titled = false;
  uInt8 title[256] = {0};
  uInt8 text[256] = {0};  // the current item's text
  uInt8 controls[kControls][256] = {};
  bool enabled[kControls] = {true, true, true, true, true, true, true, true};
  int32 updates = 0;
};

ProgressState *gStarted;  // the state this file installed, while it runs
LoadProgressClock gClock;
int32 gScriptedButton = kNoAnswer;

uInt32 Now() { return gClock ? gClock() : MilliSecs(); }

// Item of a string list of the engine's resources; empty without it.
void ListItem(int32 list, int32 item, PStr out) {
  out[0] = 0;
  if (EngineResChain() && RGetIndString(EngineResChain(), out, list, item) != kErrNone) out[0] = 0;
}

void SetControl(ProgressState *p, int32 control, ConstPStr text) { PStrCpy(p->controls[control], text); }

void EnableSearchControls(ProgressState *p, bool enabled) {
  for (int32 c = kFolderControl; c <= 4; ++c) p->enabled[c] = enabled;
}

int32 ClassTextItem(uInt32 linkClass) {
  if (linkClass == kLinkControl) return 7;
  if (linkClass == kLinkSubroutine) return 8;
  if (linkClass == kLinkLibrary) return 10;
  return 9;
}

// Item 11 with the count in place of its "%d"; the rest of the text is
// taken as it stands (it is never used as a format).
void ShowCount(ProgressState *p) {
  uInt8 format[256], number[32], text[256] = {0};
  ListItem(kProgressTexts, kCountText, format);
  PPrintf(number, "%d", int(p->items));
  int32 at = 1;
  while (at < format[0] && !(format[at] == '%' && format[at + 1] == 'd')) ++at;
  const bool hasSlot = at < format[0];
  uInt8 part[256];
  part[0] = uInt8(hasSlot ? at - 1 : format[0]);
  std::memcpy(part + 1, format + 1, part[0]);
  (void)PStrCat(text, part);
  (void)PStrCat(text, number);
  if (hasSlot) {
    part[0] = uInt8(format[0] - at - 1);
    std::memcpy(part + 1, format + at + 2, part[0]);
    (void)PStrCat(text, part);
  }
  SetControl(p, kCountControl, text);
}

void Update(ProgressState *p, int32 action, Path path, uInt32 linkClass) {
  const uInt32 now = Now();
  if (action == p->lastAction && action != kLoadProgressSearching && now - p->lastUpdate < kUpdateInterval) return;
  uInt8 text[256];
  if (action == kLoadProgressLoading) {
    if (p->lastAction != kLoadProgressLoading) {
      ListItem(kActionTitles, 1, text);
      SetControl(p, kActionControl, text);
      EnableSearchControls(p, false);
    }
    SetControl(p, kItemControl, p->text);
    ShowCount(p);
  } else {
    text[0] = 0;
    if (path) PPrintf(text, "%z", path);
    SetControl(p, kFolderControl, text);
    if (p->lastAction != kLoadProgressSearching) {
      ShowCount(p);
      SetControl(p, kItemControl, p->text);
      EnableSearchControls(p, true);
    }
  }
  if (linkClass != p->lastClass) {
    ListItem(kProgressTexts, ClassTextItem(linkClass), text);
    SetControl(p, kClassControl, text);
  }
  p->lastAction = action;
  p->lastClass = linkClass;
  p->lastUpdate = now;
  ++p->updates;
}

// The dialog opens at the first search, showing the action's title.
void Open(ProgressState *p, int32 action) {
  p->dialog = DlgLoad(kProgressDialog);
  if (!p->dialog) return;
  uInt8 text[256];
  ListItem(kActionTitles, action == kLoadProgressSearching ? 1 : action, text);
  SetControl(p, kActionControl, text);
  DlgShow(p->dialog);
}

// The dialog runs until idle: the button pressed, a stop confirmed by the
// three-button alert (its first button goes on without the items, its
// second stops, its third takes the stop back).
int32 RunDialog(ProgressState *p) {
  DlgBoxStep(p->dialog);
  int32 button = gScriptedButton;
  gScriptedButton = kNoAnswer;
  if (button != kLoadStatusStop) return button;
  switch (DlgScriptTakeAlertAnswer(3)) {
    case 1: p->answer = kLoadStatusGoOn; break;
    case 2: p->answer = kLoadStatusStop; break;
    default: return kNoAnswer;
  }
  return p->answer;
}

int32 LinkLoadProgressProc(void *state, int32 action, ConstPStr name, Path path, uInt32 linkClass) {
  auto *p = static_cast<ProgressState *>(state);
  if (!p) return kNoAnswer;
  if (action != kLoadProgressLoading && action != kLoadProgressSearching) {
    OH_PRINTF("unknown action (%ld) in LoadProgressProc", long(action));
    return kNoAnswer;
  }
  if (!LoadProgressSilent() && (name || path)) {
    if (!p->titled) {
      p->titled = true;
      if (name) {
        PStrCpy(p->title, name);
      } else {
        OH_PRINTF("Either LoadProgress was not called or was called with no name.");
        p->title[0] = 1;
        p->title[1] = ' ';
      }
    } else if (!p->dialog && action == kLoadProgressSearching) {
      Open(p, action);
    }
  }
  if (action == kLoadProgressLoading) {
    ++p->items;
    p->text[0] = 0;
    if (path && !FIsEmptyPath(path)) PPrintf(p->text, "%z", path);
    else if (name) PStrCpy(p->text, name);
  }
  if (!p->dialog) return kNoAnswer;
  Update(p, action, path, linkClass);
  if (p->answer == kLoadStatusStop || p->answer == kLoadStatusGoOn) return p->answer;
  return RunDialog(p);
}

ProgressState *Running() { return gStarted && LoadProgressState() == gStarted ? gStarted : nullptr; }
}  // namespace

int32 LoadProgressBegin(void) {
  if (LoadProgressState()) return 0;
  auto *state = new (std::nothrow) ProgressState;
  if (!state) return 0;
  if (!SetProgressProc(LinkLoadProgressProc, state)) {
    delete state;
    return 0;
  }
  state->lastUpdate = Now();
  gStarted = state;
  return 1;
}

void LoadProgressEnd(int32 started) {
  if (!started || !gStarted) return;
  if (LoadProgressState() == gStarted) (void)ClearProgressProc();
  if (gStarted->dialog) DlgUnload(gStarted->dialog);
  delete gStarted;
  gStarted = nullptr;
}

int32 LoadProgressItemCount(void) { return Running() ? Running()->items : 0; }

void LoadProgressTitle(PStr out) {
  if (Running()) PStrCpy(out, Running()->title);
  else out[0] = 0;
}

void LoadProgressSetClock(LoadProgressClock clock) { gClock = clock; }

int32 LoadProgressPollAfterCancel(Path path, uInt32 linkClass) {
  if (!AppHasCoreLib()) return kLoadAnswerSkip;
  if (!LoadProgressState()) return kNoAnswer;
  const uInt32 start = Now();
  for (;;) {
    const int32 answer = LoadProgressCall(kLoadProgressSearching, nullptr, path, linkClass);
    if (answer >= kLoadAnswerSkip && answer <= kLoadStatusGoOn) return answer;
    if (Now() - start >= kCancelPollMs) return kNoAnswer;
    std::this_thread::sleep_for(std::chrono::milliseconds(kCancelPollStepMs));
  }
}

void LoadProgressScriptButton(int32 answer) { gScriptedButton = answer; }

bool LoadProgressDialogOpen(void) { return Running() && Running()->dialog; }

void LoadProgressControlText(int32 control, PStr out) {
  out[0] = 0;
  if (Running() && control >= 0 && control < kControls) PStrCpy(out, Running()->controls[control]);
}

bool LoadProgressControlEnabled(int32 control) {
  return Running() && control >= 0 && control < kControls && Running()->enabled[control];
}

int32 LoadProgressUpdates(void) { return Running() ? Running()->updates : 0; }

#undef OH_SOURCE
