// The name check of files the user names: the file manager's check of the
// name's characters, with the message of the engine's string list 11500.
#include "zr/app.h"
#include "zr/editor.h"
#include "zr/files.h"
#include "zr/resources.h"

namespace {

constexpr int32 kNameCheckStrings = 11500;

}  // namespace

MgErr FNameCheck(ConstPStr name, Path folder, int32 skip, PStr message) {
  if (message) message[0] = 0;
  uInt8 offending[256] = {0};
  if (FileNameChk(name, folder, skip, offending) == 0) return kErrNone;
  if (message) (void)RGetIndString(EngineResChain(), message, kNameCheckStrings, 1);
  return kErrArg;
}
