// The start-up check of free disk space: "abortMin" and "warnMin" (in
// kilobytes) against the free bytes of a volume. The thresholds are turned
// into bytes in 64 bits, so that a threshold of 4 GiB or more does not
// wrap to a small number.
#include "app/startup/init_main.h"
#include "zr/app.h"
#include "zr/config.h"
#include "zr/events.h"
#include "zr/files.h"
#include "zr/printf.h"
#include "zr/resources.h"

namespace {
constexpr int32 kDiskSpaceTexts = 29370;
constexpr int32 kAbortText = 1;
constexpr int32 kWarnText = 2;
constexpr int32 kNoVolumeText = 3;

int64_t Threshold(const char *key) {
  uInt8 name[64];
  PPrintf(name, "%s", key);
  int32 kilobytes = 0;
  (void)CfgGetDefault(kCfgInt, name, &kilobytes);  // missing: no threshold
  return int64_t(uInt32(kilobytes)) * 1024;
}

// Item of the disk-space texts formatted with the value and the path; a
// missing abort or warning text is reported and ends the start with 74.
MgErr Show(int32 item, int32 kilobytes, Path path) {
  uInt8 format[256], text[256];
  const ResRefnum chain = EngineResChain();
  if (!chain || RGetIndString(chain, format, kDiskSpaceTexts, item) != kErrNone) {
    if (item == kNoVolumeText) return kErrNone;
    PPrintf(text, "failed to get %s message string in CheckAvailableDiskSpace", item == kAbortText ? "abort" : "warn");
    WAlert(text);
    return kErrBadData;
  }
  if (item == kNoVolumeText)
    PPrintfp(text, format, path);
  else
    PPrintfp(text, format, long(kilobytes), path);
  WAlert(text);
  return kErrNone;
}
}  // namespace

MgErr CheckAvailableDiskSpace(Path path) {
  const int64_t abortBytes = Threshold("abortMin");
  const int64_t warnBytes = Threshold("warnMin");
  double freeBytes = 0, totalBytes = 0;
  if (FMGetVolInfo(path, &freeBytes, &totalBytes) != kErrNone) return Show(kNoVolumeText, 0, path);
  if (double(abortBytes) > freeBytes) {
    const MgErr err = Show(kAbortText, int32(abortBytes / 1024), path);
    return err != kErrNone ? err : kErrDiskFull;
  }
  if (freeBytes < double(warnBytes)) return Show(kWarnText, int32(warnBytes / 1024), path);
  return kErrNone;
}
