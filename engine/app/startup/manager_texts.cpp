// The texts the managers report with, taken from the engine's resource
// chain at start: the diagnostics' four report formats (string list 11502:
// error, assertion, warning alert, fatal alert) and the memory manager's
// six out-of-memory messages (string list 10000), each handed over as a
// concatenated Pascal-string list. A chain that lacks a list, or holds
// fewer items than the manager reads, leaves that manager with its
// built-in texts: an index past a short list would give another message.
#include "app/startup/init_main.h"
#include "zr/app.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/resources.h"
#include "zr/strings.h"

namespace {
constexpr int32 kReportFormatList = 11502, kReportFormats = 4;
constexpr int32 kMemoryMessageList = 10000, kMemoryMessages = 6;

// Items 1 to count of the chain's string list id, or NULL.
UHandle ChainStringList(ResRefnum chain, int32 id, int32 count) {
  UHandle list = AZNewHClr(4);
  if (!list) return nullptr;
  uInt8 text[256];
  for (int32 i = 1; i <= count; ++i) {
    if (RGetIndString(chain, text, id, i) != kErrNone || CPStrInsert(list, text, count) != kErrNone) {
      AZDisposeHandle(list);
      return nullptr;
    }
  }
  return list;
}
}  // namespace

MgErr InstallManagerTexts(void) {
  const ResRefnum chain = EngineResChain();
  if (!chain) return kErrNone;
  if (UHandle formats = ChainStringList(chain, kReportFormatList, kReportFormats)) DbgSetMessages(formats);
  if (UHandle messages = ChainStringList(chain, kMemoryMessageList, kMemoryMessages)) {
    MemFullDisposeMessages();
    MemFullSetMessages(messages);
  }
  return kErrNone;
}

void DisposeManagerTexts(void) {
  DbgDisposeMessages();
  MemFullDisposeMessages();
}
