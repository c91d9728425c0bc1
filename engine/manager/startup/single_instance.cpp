// Single instance: the first instance of an application holds a per-user
// shared record named after the launcher's file and the engine version; a
// later start finds it held, hands its document paths to the running
// instance over the per-user hand-over channel and stops with 43.
// Headless, every start runs its own documents (its output and exit status
// are its own, as a script expects) unless the configuration asks for the
// hand-over with allowMultipleInstances=False.
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "manager/startup/startup_internal.h"
#include "platform/file_system.h"
#include "platform/instance_channel.h"
#include "platform/instance_record.h"
#include "platform/os_thread.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/headless.h"
#include "zr/manager.h"

namespace {
constexpr int32 kTries = 5;
constexpr int32 kRetryDelayMs = 1000;
constexpr int32 kRequestTimeoutMs = 5000;
constexpr size_t kRecordSize = 8;
constexpr size_t kRootWindowOffset = 4;

platform::InstanceRecord gRecord;

// A path argument as the running instance needs it: absolute, unless it
// begins with "<" (a symbolic path, passed as it stands).
std::string AbsoluteArgument(const char *argument) {
  if (argument[0] == '<') return argument;
  std::string absolute;
  return platform::AbsoluteName(argument, &absolute) == 0 ? absolute : std::string(argument);
}
}  // namespace

std::string MgInstanceKeyFor(const char *launcherPath, const char *versionTag) {
  if (versionTag[0] == '\0') return std::string();
  std::string key(launcherPath);
  for (char &c : key) {
    c = char(tolower(static_cast<unsigned char>(c)));
    if (c == '\\') c = '/';
  }
  return key + ";" + versionTag;
}

std::string MgInstanceKey(void) {
  char launcher[PATH_MAX];
  if (GetLongModuleFileName(nullptr, launcher, sizeof launcher) <= 0) return std::string();
  return MgInstanceKeyFor(launcher, TheAppGlobals()->versionTag);
}

MgErr MgSingleInstance(int32 argc, char **argv) {
  gManager.runMode = MgGetRunMode(argc, argv);
  gManager.automationStart = gManager.runMode == kRunModeAutomation;
  int32 allowMultiple =
      gManager.runMode == kRunModeUnregister || gManager.runMode == kRunModeRegister || RunsHeadless();
  (void)CfgGetDefaultC(kCfgBool, "allowMultipleInstances", &allowMultiple);
  const std::string key = MgInstanceKey();
  if (allowMultiple || key.empty()) return kErrNone;

  for (int32 attempt = 0; attempt < kTries; ++attempt) {
    switch (gRecord.Open(key, kRecordSize)) {
      case platform::InstanceRecord::OpenResult::kFailed:
        return kErrMemFull;
      case platform::InstanceRecord::OpenResult::kFirst:
        return kErrNone;
      case platform::InstanceRecord::OpenResult::kOtherRunning:
        break;
    }
    const bool handedOver = MgForwardToInstance(argc, argv);
    gRecord.Close();
    if (handedOver) return kErrCancelled;
    if (attempt + 1 < kTries) platform::OsThreadSleep(kRetryDelayMs);
  }
  return kErrNone;
}

bool MgForwardToInstance(int32 argc, char **argv) {
  platform::InstanceClient client;
  if (!client.Connect(MgInstanceKey())) return false;
  bool asNew = false;
  for (int32 i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--") == 0) break;
    if (const int32 skip = SkipEngineOption(argc, argv, i)) {
      i += skip - 1;
      continue;
    }
    if (strcmp(argv[i], "/n") == 0 || strcmp(argv[i], "-n") == 0) {
      asNew = true;
      continue;
    }
    const auto kind = asNew ? platform::InstanceRequest::kNew : platform::InstanceRequest::kOpen;
    if (!client.Send(kind, AbsoluteArgument(argv[i]), kRequestTimeoutMs))
      DPrintf("hand-over of \"%s\" to the running instance failed", argv[i]);
    asNew = false;
  }
  // Bringing the running instance forward is a courtesy: the hand-over is
  // done either way.
  (void)client.Send(platform::InstanceRequest::kActivate, std::string(), kRequestTimeoutMs);
  return true;
}

void MgInstanceRecordSetRootWindow(uintptr_t window) {
  if (!gRecord.IsOpen()) return;
  const uint32_t word = uint32_t(window);
  memcpy(gRecord.Data() + kRootWindowOffset, &word, sizeof word);
}

void MgInstanceRecordRelease(void) {
  MgInstanceRecordSetRootWindow(0);
  gRecord.Close();
}
