// The scripted-answer seam in front of the dialogs: until the engine can
// draw dialogs, every file dialog and two-button alert takes the answer a
// test queued for it, and without one behaves as a cancelled dialog. What
// was asked is recorded so that tests can check it.
#include <deque>

#include "zr/editor.h"
#include "zr/strings.h"

namespace {

struct FileAnswer {
  MgErr result;
  Path chosen;
};

std::deque<FileAnswer> gFileAnswers;
std::deque<int32> gAlertAnswers;
bool gFileDialogUp;
int32 gFileDialogsShown;
int32 gLastFilter;
uInt8 gLastPrompt[256];
int32 gPrefsPagesOpened;
Path gLastPrefsFolder;

Path CopyOf(Path path) {
  Path copy = path ? FEmptyPath(nullptr) : nullptr;
  if (copy && FPathCpy(copy, path) != kErrNone) FDestroyPath(&copy);
  return copy;
}

}  // namespace

MgErr FileDialog(ConstPStr prompt, int32 filter, Path, Path chosen) {
  if (!chosen) return kErrArg;
  if (gFileDialogUp) return kFileDialogNested;
  ++gFileDialogsShown;
  gLastFilter = filter;
  PStrCpy(gLastPrompt, prompt ? prompt : reinterpret_cast<ConstPStr>(""));
  if (gFileAnswers.empty()) return kErrCancelled;
  gFileDialogUp = true;
  FileAnswer answer = gFileAnswers.front();
  gFileAnswers.pop_front();
  MgErr err = answer.result;
  if (!err) err = answer.chosen ? FPathCpy(chosen, answer.chosen) : kErrCancelled;
  FDestroyPath(&answer.chosen);
  gFileDialogUp = false;
  return err;
}

void PrefsDialogOpenPage(int32, Path folder) {
  ++gPrefsPagesOpened;
  FDestroyPath(&gLastPrefsFolder);
  gLastPrefsFolder = CopyOf(folder);
}

void DlgScriptFileAnswer(MgErr result, Path chosen) { gFileAnswers.push_back({result, CopyOf(chosen)}); }
void DlgScriptAlertAnswer(int32 answer) { gAlertAnswers.push_back(answer); }

void DlgScriptReset(void) {
  for (FileAnswer &a : gFileAnswers) FDestroyPath(&a.chosen);
  gFileAnswers.clear();
  gAlertAnswers.clear();
  gFileDialogsShown = 0;
  gLastFilter = 0;
  gLastPrompt[0] = 0;
  gPrefsPagesOpened = 0;
  FDestroyPath(&gLastPrefsFolder);
}

int32 DlgScriptFileDialogsShown(void) { return gFileDialogsShown; }
int32 DlgScriptLastFilter(void) { return gLastFilter; }
ConstPStr DlgScriptLastPrompt(void) { return gLastPrompt; }
int32 DlgScriptPrefsPagesOpened(void) { return gPrefsPagesOpened; }
Path DlgScriptLastPrefsFolder(void) { return gLastPrefsFolder; }

int32 DlgScriptTakeAlertAnswer(int32 fallback) {
  if (gAlertAnswers.empty()) return fallback;
  const int32 answer = gAlertAnswers.front();
  gAlertAnswers.pop_front();
  return answer;
}
