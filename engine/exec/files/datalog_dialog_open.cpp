// The open of the datalog access dialogs: the open of the file primitive
// without a clean-up registration (the dialogs close the refnum
// themselves), which asks at once, through a two-button alert, before it
// converts a datalog of an older form. The configuration key
// "silentDatalogConvert" converts without asking.
#include "exec/files/datalog.h"
#include "exec/files/file_refnum_open.h"
#include "zr/config.h"
#include "zr/editor.h"
#include "zr/file_prims.h"
#include "exec/files/file_refnum_record.h"
#include "zr/ui_proc_post.h"

namespace {
constexpr int32 kPromptTextMax = 1024;

// 0 when the user (or the key) accepts the conversion of the file at path.
MgErr AskToConvert(Path path) {
  char message[kPromptTextMax], button[256];
  if (MgErr err = EngineListTextWithPath(kDatalogPromptList, kDatalogPromptMessage, path, message, kPromptTextMax))
    return err;
  if (MgErr err = EngineListTextWithPath(kDatalogPromptList, kDatalogPromptButton, nullptr, button,
                                         int32(sizeof button)))
    return err;
  Bool32 silent = 0;
  (void)CfgGetDefaultC(kCfgBool, "silentDatalogConvert", &silent);
  if (silent) return kErrNone;
  return TwoButtonAlert(message, button, nullptr) == 1 ? kErrNone : kErrCancelled;
}
}  // namespace

MgErr DatalogOpen(Path path, int16 access, int16 deny, const TypeDesc *recordType, FileRefNum *refnum) {
  if (!refnum) return kErrArg;
  *refnum = 0;
  if (!FIsAPath(path) || access < 0 || access > 3 || deny < 0 || deny > 2) return kErrArg;
  Bool32 needsConversion = 0;
  if (MgErr err = OpenFileRefNum(path, access, deny, recordType, refnum, &needsConversion)) return err;
  if (!needsConversion) return kErrNone;
  FileRefNumRec *record = FileRefNumRecord(*refnum);
  MgErr err = AskToConvert(path);
  if (err == kErrNone) err = DatalogConvert(record->path, &record->file, &record->currentRecord, access, deny);
  if (err != kErrNone) DiscardFileRefNum(refnum);
  return err;
}
