// The least form of the engine's dialogs, which the dialog services replace.
// Dialogs from the engine's resources. None can be drawn yet: a load fails
// unless a test scripted it to succeed, and a loaded dialog only records
// what was done to it, for the test to read.
#include <cstring>

#include "zr/editor.h"

namespace {
int32 gLoadsScripted;
DialogRec gLast;
bool gLoaded;
}  // namespace

DialogRef DlgLoad(int32 id) {
  if (gLoadsScripted <= 0 || gLoaded) return nullptr;
  --gLoadsScripted;
  gLast = DialogRec{};
  gLast.id = id;
  gLoaded = true;
  return &gLast;
}

void DlgSetCtrlText(DialogRef dlg, int32 control, const char *text) {
  if (!dlg) return;
  dlg->textControl = control;
  std::strncpy(dlg->text, text ? text : "", sizeof dlg->text - 1);
}

void DlgMoveOffScreen(DialogRef dlg) {
  if (!dlg) return;
  dlg->onScreen = false;
  ++dlg->moves;
}

void DlgMoveToCentre(DialogRef dlg) {
  if (!dlg) return;
  dlg->onScreen = true;
  ++dlg->moves;
}

void DlgShow(DialogRef dlg) {
  if (dlg) dlg->shown = true;
}

void DlgBoxStep(DialogRef dlg) {
  if (dlg) ++dlg->steps;
}

void DlgUnload(DialogRef dlg) {
  if (dlg == &gLast) gLoaded = false;
}

void BusyCursorStep(void) {}
void BusyCursorRestore(void) {}

void DlgScriptLoads(int32 count) { gLoadsScripted = count; }
const DialogRec *DlgScriptLastDialog(void) { return &gLast; }
