// Names of diagram nodes. Each name list exists twice in a resource file:
// the data names ('DNm#', the names the engine itself uses) and the user
// names ('STR#', the names shown to the user). Error sources and object
// names read them by list id and item.
#include "zr/error_cluster.h"

#include "zr/debug.h"
#include "zr/printf.h"
#include "zr/strings.h"

namespace {
constexpr uInt32 kDataNameList = FourCharTag("DNm#");
constexpr uInt32 kUserNameList = FourCharTag("STR#");
constexpr uInt8 kNoUserName[] = "\x03???";
}  // namespace

MgErr GetDiagramNameString(ResRefnum file, int32 list, int32 item, PStr out, int32 mode) {
  out[0] = 0;
  switch (mode) {
    case 0: {
      const MgErr err = GetResListEntry(file, out, list, item, kDataNameList);
      if (err) DInternalWarn("Missing data name '%4c'(%ld)[%ld]", kDataNameList, long(list), long(item));
      return err;
    }
    case 1:
      return GetResListEntry(file, out, list, item, kUserNameList);
    case 2: {
      uInt8 user[256], data[256];
      const MgErr userErr = GetResListEntry(file, user, list, item, kUserNameList);
      if (userErr) {
        DInternalWarn("GetDiagramNameString(%ld, %ld): no user name!", long(list), long(item));
        PStrCpy(out, kNoUserName);
        return userErr;
      }
      if (GetResListEntry(file, data, list, item, kDataNameList) != kErrNone) {
        DInternalWarn("GetDiagramNameString(%ld, %ld): no data name!", long(list), long(item));
        PStrCpy(out, user);
      } else if (PStrCmp(user, data) != 0) {
        PPrintf(out, "%p\n[%p]", user, data);
      } else {
        PStrCpy(out, user);
      }
      return kErrNone;
    }
    default:
      return kErrNone;
  }
}
