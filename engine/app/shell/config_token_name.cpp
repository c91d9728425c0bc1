// Names of configuration tokens: the key names behind the token numbers
// are the items of string list 11400 of the engine's resource chain.
#include <cstdio>

#include "zr/app.h"
#include "zr/debug.h"
#include "zr/resources.h"
#include "zr/strings.h"

namespace {
constexpr int32 kTokenNameList = 11400;
uInt8 gTokenName[256];
}  // namespace

ConstPStr GetConfigTokenName(int32 token) {
  gTokenName[0] = 0;
  const ResRefnum chain = EngineResChain();
  if (!chain) return gTokenName;
  const MgErr err = RGetIndString(chain, gTokenName, kTokenNameList, token);
  if (err != kErrNone) {
    DInternalWarn("Error(%ld) getting config token(%ld)", long(err), long(token));
    char name[32];
    const int n = snprintf(name, sizeof name, "token%ld", long(token));
    BytesToPStr(name, size_t(n), gTokenName);
  }
  return gTokenName;
}
