// Alerts. No dialogs can be shown yet, so each alert goes to the debug log,
// and a two-button alert takes the answer scripted for it or else its
// second, cautious button.
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/strings.h"

void OneButtonAlert(const char *message, const char *button) {
  DPrintf("alert: %s [%s]", message ? message : "", button ? button : "");
}

int32 TwoButtonAlert(const char *message, const char *button1, const char *button2) {
  DPrintf("alert: %s [%s] [%s]: %s", message ? message : "", button1 ? button1 : "", button2 ? button2 : "",
          button2 ? button2 : "");
  return DlgScriptTakeAlertAnswer(0);
}

void ShowErrorAlert(MgErr code, ConstPStr detail) {
  if (code == kErrNone) return;
  char text[256] = "";
  if (detail) PToCStr(detail, text);
  DPrintf("alert: error %ld %s", long(code), text);
}
