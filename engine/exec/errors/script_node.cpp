// The script-node run time. A node's run-time record names its server and
// the server instance made for the node; a run hands every input terminal
// to the server, then the script, executes it and takes every output
// back. Once "zrsnBeginExecute" has been called, "zrsnEndExecute" follows
// whatever happens. A record with a wrong tag is data of the VI gone bad:
// the node answers 1053 and the set-up and clean-up do nothing, each with
// its message, and the process goes on.
#include "zr/script_node.h"

#include <cstring>

#include "zr/debug.h"
#include "zr/error_cluster.h"
#include "zr/exec_abi.h"

namespace {

typedef int32 (*InstanceProc)(int32 instance);
typedef int32 (*DataProc)(int32 instance, const void *name, uInt32 data, const void *type);
typedef int32 (*DataExProc)(int32 instance, const void *name, uInt32 data, const void *type, char *message);
typedef int32 (*SetScriptProc)(int32 instance, const void *script);
typedef int32 (*ExecuteProc)(int32 instance, int32 *line, int32 *column, char *message);

constexpr int32 kServerYes = 1;

template <typename T>
T &RecWord(UPtr record, int32 offset) {
  return *reinterpret_cast<T *>(record + offset);
}

bool TagIsGood(UPtr record) { return record && RecWord<uInt32>(record, ZR_SRTB_TAG) == kTagSRTB; }

template <typename Proc>
Proc Entry(const ScriptServerRec *server, ScriptServerEntry which) {
  return reinterpret_cast<Proc>(server->entry[which]);
}

// One run of the script, between begin and end.
class ScriptRun {
 public:
  ScriptRun(UPtr ds, UPtr record, char *message)
      : ds_(ds), record_(record), message_(message),
        server_(RecWord<ScriptServerRec *>(record, ZR_SRTB_SERVER)),
        instance_(RecWord<int32>(record, ZR_SRTB_INSTANCE)) {}

  MgErr Run() {
    if (!server_) return kErrScriptNoServer;
    if (!instance_) return kErrScriptNoInstance;
    if (auto begin = Entry<InstanceProc>(server_, kSnBeginExecute)) begin(instance_);
    const MgErr err = Exchange();
    if (auto end = Entry<InstanceProc>(server_, kSnEndExecute)) end(instance_);
    return err;
  }
  const char *TerminalName() const { return failedName_; }
  int32 line = 1, column = 1;

 private:
  MgErr Exchange() {
    if (!PassTerminals(false)) return kErrScriptInputRefused;
    auto setScript = Entry<SetScriptProc>(server_, kSnSetScript);
    if (!setScript || setScript(instance_, ds_ + RecWord<uInt32>(record_, ZR_SRTB_SCRIPT)) != kServerYes)
      return kErrScriptRefused;
    auto execute = Entry<ExecuteProc>(server_, kSnExecute);
    if (!execute || execute(instance_, &line, &column, message_) != kServerYes) return kErrScriptExecuteFailed;
    if (!PassTerminals(true)) return kErrScriptOutputRefused;
    return kErrNone;
  }

  // Hands the inputs to the server, or takes the outputs from it; false at
  // the first terminal the server refuses (its name kept for the message).
  bool PassTerminals(bool outputs) {
    const ScriptServerEntry ex = outputs ? kSnGetDataEx : kSnSetDataEx;
    const ScriptServerEntry plain = outputs ? kSnGetData : kSnSetData;
    const int32 count = RecWord<int32>(record_, ZR_SRTB_TERMINAL_COUNT);
    for (int32 i = 0; i < count; ++i) {
      UPtr terminal = record_ + ZR_SRTB_TERMINALS + i * ZR_SRTB_TERMINAL_SIZE;
      if (((RecWord<uInt32>(terminal, ZR_SRTB_TERM_FLAGS) & kScriptTerminalOutput) != 0) != outputs) continue;
      const char *name = reinterpret_cast<const char *>(ds_ + RecWord<uInt32>(terminal, ZR_SRTB_TERM_NAME));
      const uInt32 data = RecWord<uInt32>(terminal, ZR_SRTB_TERM_DATA);
      const void *type = TypeBlock() + RecWord<uInt32>(terminal, ZR_SRTB_TERM_TYPE);
      int32 answer = 0;
      if (auto withMessage = Entry<DataExProc>(server_, ex))
        answer = withMessage(instance_, name, data, type, message_);
      else if (auto withoutMessage = Entry<DataProc>(server_, plain))
        answer = withoutMessage(instance_, name, data, type);
      if (answer != kServerYes) {
        failedName_ = name;
        return false;
      }
    }
    return true;
  }

  // The type block that the data space's second word holds.
  const uInt8 *TypeBlock() const {
    const UHandle types = DSField<UHandle>(ds_, ZR_DS_TYPE_MAP);
    return types ? *types : nullptr;
  }

  UPtr ds_;
  UPtr record_;
  char *message_;
  ScriptServerRec *server_;
  int32 instance_;
  const char *failedName_ = "";
};

}  // namespace

MgErr ScriptNodeExec(UPtr ds, UPtr record, UPtr cluster) {
  char message[kScriptMessageSize] = {};
  MgErr err = kErrScriptNoServer;
  int32 line = 1, column = 1;
  const char *name = "";
  if (!TagIsGood(record)) {
    DWarn("ScriptNodeExec: Corrupted Script RunTime Table!");
  } else {
    ScriptRun run(ds, record, message);
    err = run.Run();
    line = run.line;
    column = run.column;
    name = run.TerminalName();
  }
  if (err == kErrNone) return kErrNone;
  if (err == kErrScriptExecuteFailed && (line == 0 || column == 0)) err = kErrScriptFailedNoPosition;
  if (cluster) {
    message[kScriptMessageSize - 1] = 0;  // whatever the server wrote ends here
    ScriptNodeErrorText(err, message, name, line, column);
    (void)SetErrorCluster(cluster, 1, err, kErrSourceCString, message, nullptr);
  }
  return err;
}

void ScriptNodeInit(UPtr record) {
  if (!TagIsGood(record)) {
    DWarn("Corruptted Script Node Runtime Table!");
    return;
  }
  const ScriptServerRec *server = RecWord<ScriptServerRec *>(record, ZR_SRTB_SERVER);
  if (!server) return;
  if (auto initNew = Entry<InstanceProc>(server, kSnInitNew)) RecWord<int32>(record, ZR_SRTB_INSTANCE) = initNew(1);
}

void ScriptNodeCleanup(UPtr record) {
  if (!TagIsGood(record)) {
    DWarn("Corrupted Script Node Runtime Table!");
    return;
  }
  const ScriptServerRec *server = RecWord<ScriptServerRec *>(record, ZR_SRTB_SERVER);
  int32 &instance = RecWord<int32>(record, ZR_SRTB_INSTANCE);
  if (!server || !instance) return;
  if (auto cleanup = Entry<InstanceProc>(server, kSnCleanup)) cleanup(instance);
  instance = 0;
}
