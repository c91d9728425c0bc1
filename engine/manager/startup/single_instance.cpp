// Single instance: the first instance of an application holds a per-user
// shared record named after the launcher's file and the engine version; a
// later start finds it held, hands its document paths to the running
// instance over the per-user hand-over channel and stops with 43. A
// document counts as handed over only once the running instance has
// acknowledged it; the others are run by the later start itself, at once
// when the running instance has closed its channel to quit.
// Headless, every start runs its own documents (its output and exit status
// are its own, as a script expects) unless the configuration asks for the
// hand-over with allowMultipleInstances=False.
#include <cctype>
#include <climits>
#include <cstring>
#include <string>

#include "manager/startup/startup_internal.h"
#include "platform/files/file_system.h"
#include "platform/process/instance_channel.h"
#include "platform/process/instance_record.h"
#include "platform/threads/os_thread.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/debug.h"
#include "zr/events.h"
#include "zr/headless.h"
#include "zr/manager.h"

namespace {
constexpr int32 kTries = 5;
constexpr int32 kRetryDelayMs = 1000;
constexpr int32 kRequestTimeoutMs = 5000;
constexpr size_t kRecordSize = 8;
// The record's words: the state of the holder's hand-over channel, and its
// root window.
constexpr size_t kChannelOffset = 0, kRootWindowOffset = 4;
constexpr uint32_t kChannelStarting = 0, kChannelOpen = 1, kChannelClosed = 2;

platform::InstanceRecord gRecord;

// A record the holder has not sized yet reads as all zero: its channel is
// still starting.
uint32_t RecordWord(size_t offset) {
  uint32_t word = 0;
  if (gRecord.IsOpen()) memcpy(&word, gRecord.Data() + offset, sizeof word);
  return word;
}

void SetRecordWord(size_t offset, uint32_t word) {
  if (gRecord.IsOpen()) memcpy(gRecord.Data() + offset, &word, sizeof word);
}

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

MgErr MgSingleInstance(int32 *argc, char **argv) {
  gManager.runMode = MgGetRunMode(*argc, argv);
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
    const uint32_t channel = RecordWord(kChannelOffset);
    const int32 left = channel == kChannelClosed ? -1 : MgForwardToInstance(argc, argv);
    gRecord.Close();
    if (left == 0) return kErrCancelled;
    // The documents the running instance did not take are run here, by an
    // instance of their own: at once when it has closed its channel (it is
    // quitting) or took some of them, else once it has had time to open
    // its channel.
    if (left > 0 || channel == kChannelClosed) return kErrNone;
    if (attempt + 1 < kTries) platform::OsThreadSleep(kRetryDelayMs);
  }
  return kErrNone;
}

int32 MgForwardToInstance(int32 *argc, char **argv) {
  platform::InstanceClient client;
  if (!client.Connect(MgInstanceKey(), TheAppGlobals()->shortName, kHandOverTopic)) return -1;
  return MgForwardDocuments(&client, argc, argv);
}

int32 MgForwardDocuments(platform::InstanceClient *client, int32 *argc, char **argv) {
  // The "/n" or "-n" that makes the next document a new one. Engine
  // options may come between the two; a document run here gets the flag
  // right before it again, after the options kept in their places.
  char *newFlag = nullptr;
  int32 kept = 1;
  int32 documents = 0;
  int32 i = 1;
  for (; i < *argc; ++i) {
    if (strcmp(argv[i], "--") == 0) break;
    if (const int32 skip = SkipEngineOption(*argc, argv, i)) {
      for (int32 k = 0; k < skip && i + k < *argc; ++k) argv[kept++] = argv[i + k];
      i += skip - 1;
      continue;
    }
    if (strcmp(argv[i], "/n") == 0 || strcmp(argv[i], "-n") == 0) {
      newFlag = argv[i];
      continue;
    }
    const auto kind = newFlag ? platform::InstanceRequest::kNew : platform::InstanceRequest::kOpen;
    if (!client->Send(kind, AbsoluteArgument(argv[i]), kRequestTimeoutMs)) {
      DPrintf("hand-over of \"%s\" to the running instance failed: it is run here", argv[i]);
      if (newFlag) argv[kept++] = newFlag;
      argv[kept++] = argv[i];
      ++documents;
    }
    newFlag = nullptr;
  }
  for (; i < *argc; ++i) argv[kept++] = argv[i];
  *argc = kept;
  // Bringing the running instance forward is a courtesy: the hand-over is
  // done either way.
  if (client->IsConnected()) (void)client->Send(platform::InstanceRequest::kActivate, std::string(), kRequestTimeoutMs);
  return documents;
}

void MgInstanceRecordSetRootWindow(uintptr_t window) { SetRecordWord(kRootWindowOffset, uint32_t(window)); }

bool MgHoldsInstanceRecord(void) { return gRecord.IsOpen(); }

MgErr MgOpenHandOver(void) {
  if (!gRecord.IsOpen()) return kErrNone;
  const MgErr err = DDEServerInit(MgInstanceKey().c_str());
  if (err == kErrNone) SetRecordWord(kChannelOffset, kChannelOpen);
  return err;
}

void MgCloseHandOver(void) {
  SetRecordWord(kChannelOffset, kChannelClosed);
  DDEServerTerm();
}

void MgInstanceRecordRelease(void) {
  MgInstanceRecordSetRootWindow(0);
  gRecord.Close();
}
