// The alert that reports a failure to load or save a VI. Its first line is
// a 'STR ' format of the engine's resources filled with the caller's text;
// its second comes from a string list: item 1 is the format, filled with
// the failure's number and its item text. Some items are formats once
// more: the version items (9 to 11) name the file's version and the
// engine's, the object items (2 and 6) the object that was being worked
// on. Without a display the alert is one line on standard error, joined
// to the report of the open that failed when there is one.

#include "zr/app.h"
#include "zr/debug.h"
#include "zr/editor.h"
#include "zr/headless.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/support.h"
#include "zr/vi.h"

namespace {
uInt8 gObjectName[256];

bool IsVersionItem(int32 index) { return index == 9 || index == 10 || index == 11; }
bool IsObjectItem(int32 index) { return index == 2 || index == 6; }
}  // namespace

void LoadSaveRecordObjectName(ConstPStr name) {
  if (name) PStrCpy(gObjectName, name);
  else gObjectName[0] = 0;
}

void LoadSaveErrorAlert(ConstPStr arg, int32 formatId, int32 listId, int32, int32 index, Bool32 flag,
                        uInt32 number) {
  const ResRefnum chain = EngineResChain();
  uInt8 format[256], first[256], item[256], second[256];
  const MgErr err = chain ? RGetPStr(chain, formatId, format) : kErrNotResFile;
  if (err != kErrNone) {
    DWarn("can't get format string for error alert (err=%d)", int(err));
    return;
  }
  const uInt8 empty[1] = {0};
  PPrintfp(first, format, arg ? arg : empty);
  second[0] = 0;
  if (RGetIndString(chain, format, listId, 1) == kErrNone) {
    if (RGetIndString(chain, item, listId, index) != kErrNone) item[0] = 0;
    PPrintfp(second, format, int(index), item);
  }
  PStrCpy(format, second);
  if (!flag && IsVersionItem(index)) {
    uInt8 fileVersion[256], engineVersion[256];
    VersionToText(number, fileVersion);
    CToPStr(TheAppGlobals() ? TheAppGlobals()->version : "", engineVersion);
    PPrintfp(second, format, fileVersion, engineVersion);
  } else if (flag && IsObjectItem(index)) {
    PPrintfp(second, format, gObjectName);
  }
  char message[520];
  // Without a display both lines go to standard error as one.
  const bool oneLine = RunsHeadless();
  if (second[0]) SPrintf(message, oneLine ? "%p %p" : "%p\n%p", first, second);
  else SPrintf(message, "%p", first);
  if (oneLine) ReportLoadFailure(message);
  else OneButtonAlert(message, "OK");
}
