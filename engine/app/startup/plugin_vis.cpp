// Plug-in VIs: optional VIs in the engine folder's "plugins" that may take
// over the About, Open and Quit commands. Their file names are the items
// of string list 18400; one called for a decision answers the boolean
// output named by item 2 of string list 18401.
#include "zr/app.h"
#include "zr/call_instrument.h"
#include "zr/path.h"
#include "zr/quit.h"
#include "zr/resources.h"
#include "zr/special_folders.h"
#include "zr/type_desc.h"
#include "zr/vi.h"

namespace {
constexpr int32 kPluginNameList = 18400;
constexpr int32 kPluginOutputList = 18401;
constexpr int32 kPluginOutputItem = 2;
constexpr int32 kPluginNoPanel = 8;
constexpr uInt8 kPluginsFolder[] = "\7plugins";
// A Boolean value's descriptor: size 4, type code 0x21, machine order.
alignas(2) constexpr TypeDesc kBooleanTD[4] = {4, 0, TypeCode::Boolean, 0};
}  // namespace

Path GetPluginVIPath(int32 number) {
  uInt8 name[256] = {0};
  const ResRefnum chain = EngineResChain();
  if (!chain || RGetIndString(chain, name, kPluginNameList, number) != kErrNone || name[0] == 0) return nullptr;
  Path path = FEmptyPath(nullptr);
  if (!path) return nullptr;
  if (FGetEngineDir(path) != kErrNone || FAppendName(path, kPluginsFolder) != kErrNone ||
      FAppendName(path, name) != kErrNone)
    FDestroyPath(&path);
  return path;
}

MgErr CallPluginVI(Path path, Bool32 *decision) {
  uInt8 output[256] = {0};
  const ResRefnum chain = EngineResChain();
  if (!chain) return kErrNotFound;
  if (const MgErr err = RGetIndString(chain, output, kPluginOutputList, kPluginOutputItem)) return err;
  uInt8 value = decision && *decision ? 1 : 0;
  const CallInstrParam param{output, kBooleanTD, &value};
  const MgErr err = CallInstrumentParams(path, 0, 0, 1, &param);
  if (err == kErrNone && decision) *decision = value ? 1 : 0;
  return err;
}

MgErr RunPluginVI(int32 number, VI **vi, int32 call, int32 /*reserved*/, Bool32 *decision) {
  if (vi) *vi = nullptr;
  Path path = GetPluginVIPath(number);
  if (!path) return kErrMemFull;
  MgErr err;
  if (call) {
    err = CallPluginVI(path, decision);
  } else {
    const int32 flags = kOpenQuiet | (number == kPluginNoPanel ? 0 : kOpenPanel);
    err = OpenInstrument(&path, vi, flags);
  }
  FDestroyPath(&path);
  return err;
}
