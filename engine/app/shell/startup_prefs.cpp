// The preferences read once at start-up. Each configuration token is read
// by its value type into the shell's settings record, where its owner finds
// it; a token missing from the file keeps the value the record holds. A few
// tokens are bounded or mapped on the way in, the server access lists go to
// the servers and the recent path lists are loaded.
#include "zr/startup_prefs.h"

#include <cstring>
#include <string>
#include <vector>

#include "manager/format/format_internal.h"
#include "platform/registry/registry.h"
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/config.h"
#include "zr/errors.h"
#include "zr/file_types.h"
#include "zr/memory.h"
#include "zr/network.h"
#include "zr/panel_draw.h"
#include "zr/printf.h"
#include "zr/recent_path_lists.h"
#include "zr/resources.h"
#include "zr/server_access.h"
#include "zr/special_folders.h"
#include "zr/strings.h"

namespace {
// Tokens kept as they are read, by value type.
constexpr int32 kStartupColorTokens[] = {4, 7, 8, 9, 10, 11, 12, 13, 14, 32, 33, 106, 107};
constexpr int32 kStartupBoolTokens[] = {
    19,  23,  29,  30,  34,  35,  37,  38,  41,  52,  57,  65,  75,  76,  83,  86,  94,  103, 109, 111, 112,
    113, 116, 117, 132, 138, 165, 169, 170, 177, 178, 180, 183, 184, 185, 186, 187, 189, 193, 197, 200, 232,
    233, 243, 245, 251, 252, 253, 255, 271, 279, 282, 283, 295, 327, 335, 338, 344, 347, 348, 349, 350, 351,
    352, 353, 354, 355, 356, 357, 358, 359, 360, 362, 367, 369, 372, 373, 394, 397, 398, 399, 406, 414};
constexpr int32 kStartupIntTokens[] = {17, 105, 114, 115, 167, 168, 179, 230, 272, 336, 337, 374};
constexpr int32 kStartupFirstScaleToken = 171;
constexpr int32 kStartupPathTokens[] = {242, 244};

constexpr int32 kFlushAfterDisplayToken = 19;
constexpr int32 kBlinkForegroundToken = 106;
constexpr int32 kBlinkBackgroundToken = 107;
constexpr int32 kMinTimeoutToken = 167;  // pinned to 1..99
constexpr int32 kLowBitsToken = 272;     // keeps its low 6 bits
constexpr int32 kAllowTCPToken = 178;
constexpr int32 kRegionDefaultToken = 187;  // defaults on for a language with a region code
// The application file may turn token 177 off whatever the configuration
// file says: its flag resource with bit 0 of the first byte clear.
constexpr int32 kAppFlagToken = 177;
constexpr uInt32 kAppFlagType = FourCharTag("FLAG");
constexpr int32 kAppFlagId = 1500;
// Token 282 (the library shell extension handles libraries) only has a
// meaning while the extension's class is registered.
constexpr int32 kDocClassToken = 282;

struct StartupModeToken {
  int32 token;
  int32 list;  // string list whose items name the modes, the first mode 0
  int32 modes;
};
constexpr StartupModeToken kStartupModeTokens[] = {{18, 11200, 3}, {20, 11200, 3}, {375, 11240, 2}};

// Literal keys, by value type. Those whose owner is built read their keys
// themselves: "statusLogPath" and "numStatusItemsToLog" (the status log),
// "autoPreallocate" and "coerceFromVariant".
struct StartupLiteralKey {
  const char *key;
  int32 type;
};
constexpr StartupLiteralKey kStartupLiteralKeys[] = {
    {"VisaSelectionIndex", kCfgInt},
    {"doObjPathChecking", kCfgBool},
    {"honorOffScreenSettings", kCfgBool},
    {"suppressPopups", kCfgBool},
    {"superPrivateScriptingFeatureVisible", kCfgBool},
    {"enableAutoScales", kCfgBool},
    {"enableMultiScales", kCfgBool},
    {"funkyErrClustWire", kCfgBool},
    {"showFullPathOfInstanceVIs", kCfgBool},
    {"expressLeaveWizardsOpenAfterLaunch", kCfgBool},
    {"allowOpenFPOfInstanceVIs", kCfgBool},
    {"controlPropertyPages", kCfgBool},
    {"usePropPageForFormatting", kCfgBool},
    {"showDefaultErrorHandlingDebugBtn", kCfgBool},
    {"graphReadsAttributes", kCfgBool},
    {"quickMenuProperties", kCfgBool},
    {"smartProbesEnabled", kCfgBool},
    {"closeConfVIOnBDClose", kCfgBool},
    {"drawFPTermArrow", kCfgBool},
    {"showConfVIFrontPanel", kCfgBool},
    {"allowNoLockingForEvents", kCfgBool},
    {"nixBadWires", kCfgBool},
    {"preAllocateUIEnabled", kCfgBool},
    {"strongLeakWarning", kCfgBool},
    {"ExternalNodesEnabled", kCfgBool},
    {"ExternalNodeDebugging", kCfgBool},
    {"FindSpaceOnCreate", kCfgBool},
    {"FindSpaceCreateZone", kCfgInt},
    {"debugVHDL", kCfgBool},
    {"addBulletCastInWDTMutation", kCfgBool},
    {"createNewDomainForTopVI", kCfgBool},
    {"UnwiredRecomendedWarning", kCfgBool},
    {"serviceLocatorEnabled", kCfgBool},
    {"helpServerEnabled", kCfgBool},
    {"allowPreallocsInDll", kCfgBool},
    {"UseDefaultNumDisplayFormat", kCfgBool},
    {"suppressFileDlgForMissingVIs", kCfgBool},
    {"pinPlotLegendLeft", kCfgBool},
    {"preAllocateStringsUIEnabled", kCfgBool},
    {"PlotHitThreshold", kCfgInt},
};
static_assert(sizeof kStartupLiteralKeys / sizeof kStartupLiteralKeys[0] == kShellLiteralCount);
constexpr const char *kForcedInEngineLayout = "suppressFileDlgForMissingVIs";

ShellSettings gShellSettings;

void ReadStartupToken(int32 type, int32 token, void *value) {
  ConstPStr key = GetConfigTokenName(token);
  if (key[0]) (void)CfgGetDefault(type, key, value);  // a missing key keeps the value
}

// A path token replaces the kept path when the file holds one.
void ReadStartupPath(int32 token, Path *kept) {
  ConstPStr key = GetConfigTokenName(token);
  if (!key[0]) return;
  Path read = FEmptyPath(nullptr);
  if (!read) return;
  if (CfgGetDefault(kCfgPath, key, &read) != kErrNone) {
    FDestroyPath(&read);
    return;
  }
  if (*kept) FDestroyPath(kept);
  *kept = read;
}

void FreeStartupFormat(LStrHandle *kept) {
  if (*kept) DSDisposeHandle(reinterpret_cast<UHandle>(*kept));
  *kept = nullptr;
}

// A display format of the file replaces the kept one only when it is a
// usable numeric display format; any other text is ignored.
void ReadStartupFormat(const char *key, LStrHandle *kept) {
  LStrHandle read = nullptr;
  const bool usable = CfgGetDefaultC(kCfgLStr, key, &read) == kErrNone && read &&
                      FormatCodeIter(LStrBuf(*read), LStrLen(*read)).IsValid();
  if (!usable) {
    FreeStartupFormat(&read);
    return;
  }
  FreeStartupFormat(kept);
  *kept = read;
}

// The mode whose list item equals the token's text; no match keeps the mode.
void ReadStartupMode(const StartupModeToken &mode) {
  ConstPStr key = GetConfigTokenName(mode.token);
  if (!key[0]) return;
  uInt8 text[256];
  uInt8 *buffer = text;
  if (CfgGetDefault(kCfgPStrInPlace, key, &buffer) != kErrNone) return;
  for (int32 i = 0; i < mode.modes; ++i) {
    uInt8 item[256];
    if (RGetIndString(EngineResChain(), item, mode.list, i + 1) != kErrNone) continue;
    if (PStrEqual(item, text)) {
      gShellSettings.tokens[mode.token] = i;
      return;
    }
  }
}

// The entries of a string-list token, or `fallback` when the file has none.
std::vector<std::string> ReadAccessEntries(int32 token, std::vector<std::string> fallback) {
  ConstPStr key = GetConfigTokenName(token);
  if (!key[0]) return fallback;
  std::vector<std::string> entries;
  const std::string name(reinterpret_cast<const char *>(key + 1), key[0]);
  if (CfgGetStringListC(name.c_str(), &entries) != kErrNone) return fallback;
  return entries;
}

// Without its registered class the token is taken out of the file and
// off; with it, the token chooses the handler of the document types marked
// for the extension.
void CheckDocClassToken(void) {
  const std::string classKey = ClassKeyName(LibraryShellExtClsid);
  platform::RegKey key = 0;
  if (platform::RegOpenKey(platform::kRegClassesRoot, classKey.c_str(), platform::kKeyRead, &key) == platform::kRegOk) {
    platform::RegCloseKey(key);
    SetLibraryExtensionHandler(gShellSettings.tokens[kDocClassToken], DocumentFileTypes(AppEngineLayout()),
                               LibraryShellExtClsid);
    return;
  }
  ConstPStr name = GetConfigTokenName(kDocClassToken);
  if (name[0]) (void)CfgRemove(0, name);  // a file that cannot be rewritten keeps the key; it still counts as off
  gShellSettings.tokens[kDocClassToken] = 0;
}

// Whether the application file's flag resource turns token 177 off; an
// empty one has no bit to clear and turns nothing off.
bool AppFileTurnsFlagTokenOff(void) {
  const ResRefnum app = AppFileRefnum();
  UHandle h = nullptr;
  if (!app || RGet(app, kAppFlagType, kAppFlagId, &h) != kErrNone || !h) return false;
  const bool off = AZGetHandleSize(h) >= 1 && ((*h)[0] & 1) == 0;
  (void)RRelease(h);
  return off;
}

// The default TCP access of the VI server: this machine's own address
// alone, or nothing when the machine has no address.
std::vector<std::string> OwnAddressAccess(void) {
  const uInt8 thisMachine[1] = {0};
  uInt32 address = 0;
  uInt8 text[256];
  if (NCStrToFirstIP(thisMachine, &address) != kErrNone || NCIPToStr2(address, text, 1) != kErrNone) return {};
  uInt8 entry[256];
  PPrintf(entry, "+%p", text);
  return {std::string(reinterpret_cast<const char *>(entry + 1), entry[0])};
}

void ReadAccessLists(void) {
  const bool tcpAllowed = gShellSettings.tokens[kAllowTCPToken] != 0;
  (void)SrvrBuildTCPAccessList(kVIServerTCPAccess,
                               tcpAllowed ? ReadAccessEntries(181, OwnAddressAccess()) : std::vector<std::string>{});
  (void)SrvrBuildVIAccessList(ReadAccessEntries(182, {"+*"}));
  (void)SrvrBuildTCPAccessList(kWebServerTCPAccess, ReadAccessEntries(240, {"+*"}));
}
}  // namespace

ShellSettings *TheShellSettings(void) { return &gShellSettings; }

int32 ShellLiteralSetting(const char *key) {
  for (int32 i = 0; i < kShellLiteralCount; ++i)
    if (std::strcmp(kStartupLiteralKeys[i].key, key) == 0) return gShellSettings.literals[i];
  return 0;
}

void ReadStartupPreferences(void) {
  if (EngineRegionCode() != 0) gShellSettings.tokens[kRegionDefaultToken] = 1;
  // Without a value in the file, the library extension keeps its handler.
  gShellSettings.tokens[kDocClassToken] = IsLibraryExtensionOnShellHandler();
  for (int32 token : kStartupColorTokens) ReadStartupToken(kCfgColor, token, &gShellSettings.tokens[token]);
  for (int32 token : kStartupBoolTokens) ReadStartupToken(kCfgBool, token, &gShellSettings.tokens[token]);
  for (int32 token : kStartupIntTokens) ReadStartupToken(kCfgInt, token, &gShellSettings.tokens[token]);
  for (int32 i = 0; i < kShellLiteralCount; ++i) {
    const StartupLiteralKey &literal = kStartupLiteralKeys[i];
    (void)CfgGetDefaultC(literal.type, literal.key, &gShellSettings.literals[i]);  // a missing key keeps the value
    if (AppEngineLayout() && std::strcmp(literal.key, kForcedInEngineLayout) == 0) gShellSettings.literals[i] = 1;
  }
  for (int32 i = 0; i < kShellFolderCount; ++i) ReadStartupPath(kStartupPathTokens[i], &gShellSettings.folders[i]);
  ReadStartupFormat("defaultIndicatorFormat", &gShellSettings.indicatorFormat);
  ReadStartupFormat("defaultControlFormat", &gShellSettings.controlFormat);
  for (int32 i = 0; i < kShellScaleCount; ++i) {
    ReadStartupToken(kCfgReal, kStartupFirstScaleToken + i, &gShellSettings.scales[i]);
  }
  int32 &minTimeout = gShellSettings.tokens[kMinTimeoutToken];
  if (minTimeout < 1) minTimeout = 1;
  if (minTimeout > 99) minTimeout = 99;
  gShellSettings.tokens[kLowBitsToken] &= 0x3f;
  if (AppFileTurnsFlagTokenOff()) gShellSettings.tokens[kAppFlagToken] = 0;
  CheckDocClassToken();
  for (const StartupModeToken &mode : kStartupModeTokens) ReadStartupMode(mode);
  // What panel drawing reads: every shown value flushed at once, and the
  // two blink colours.
  gFlushAfterDisplay = gShellSettings.tokens[kFlushAfterDisplayToken] != 0;
  gBlinkColors[0] = DColor(gShellSettings.tokens[kBlinkForegroundToken]);
  gBlinkColors[1] = DColor(gShellSettings.tokens[kBlinkBackgroundToken]);
  ReadAccessLists();
  LoadDrawingPrefs();
  if (!IsBuiltApp()) {
    (void)RecentVIsLoad();  // a list that cannot be read starts empty
    (void)KeptPathListLoad();
  }
}

void FreeStartupPreferences(void) {
  for (Path &folder : gShellSettings.folders)
    if (folder) FDestroyPath(&folder);
  FreeStartupFormat(&gShellSettings.indicatorFormat);
  FreeStartupFormat(&gShellSettings.controlFormat);
  SrvrFreeAccessLists();
  RecentPathListsFree();
}
