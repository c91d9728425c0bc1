// The version check of the engine's resource chain at start-up: 'vers' 1
// must hold this engine's own resource-file version, and 'vers' 2 to 5
// (system version, oldest loadable and oldest compatible versions,
// language record) must be there. A missing record is a fatal error of the
// installation: the start ends with 1 after its message, as it does for a
// chain made for another version (after an alert naming both versions). A
// record shorter than its fields is malformed: 74 after its message.
#include "app/startup/init_main.h"
#include "platform/big_endian.h"
#include "zr/app.h"
#include "zr/events.h"
#include "zr/memory.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/support.h"

namespace {
constexpr MgErr kFatalStartError = 1;  // a missing record, or another version
constexpr int32 kRecordHeaderBytes = 6;  // version word and region code

// 'vers' id of the chain as a detached copy; NULL when missing.
UHandle DetachedVersion(int32 id) {
  UHandle h = nullptr;
  const ResRefnum chain = EngineResChain();
  if (!chain || RGet(chain, kResVersionType, id, &h) != kErrNone || !h) return nullptr;
  if (RDetach(h) != kErrNone) {
    (void)RRelease(h);
    return nullptr;
  }
  return h;
}

// The bytes a record needs: a word, the language record's header, or the
// system record's header and its text.
bool LongEnough(int32 id, UHandle h) {
  const int32 size = AZGetHandleSize(h);
  if (id == 2) return size > kRecordHeaderBytes && size > kRecordHeaderBytes + (*h)[kRecordHeaderBytes];
  if (id == 5) return size >= kRecordHeaderBytes;
  return size >= 4;
}

MgErr RecordFault(const char *message, MgErr err) {
  uInt8 text[256];
  PPrintf(text, "%s", message);
  WAlert(text);
  return err;
}
}  // namespace

MgErr CheckEngineVersions(void) {
  struct Record {
    int32 id;
    const char *missing;
  };
  static const Record kRecords[] = {
      {1, "nofile vers"}, {2, "nosys vers"}, {3, "noOldestLoadable vers"}, {4, "noOldestCompat vers"}, {5, "no lang vers"},
  };
  for (const Record &record : kRecords) {
    UHandle h = DetachedVersion(record.id);
    if (!h) return RecordFault(record.missing, kFatalStartError);
    if (!LongEnough(record.id, h)) {
      AZDisposeHandle(h);
      return RecordFault(record.missing, kErrBadData);
    }
    const uInt32 found = platform::LoadBig32(*h);
    AZDisposeHandle(h);
    if (record.id == 1 && found != kEngineVersionWord) {
      uInt8 expected[256], actual[256], text[256];
      VersionToText(kEngineVersionWord, expected);
      VersionToText(found, actual);
      PPrintf(text, "Executable version (%p) doesn't match resource file (%p).\nCheck your configuration.", expected,
              actual);
      WAlert(text);
      return kFatalStartError;
    }
  }
  return kErrNone;
}
