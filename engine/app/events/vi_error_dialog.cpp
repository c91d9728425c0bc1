// The error dialog of a VI that stopped with an error (VI notification 41).
// There are no dialog VIs and no error-handler VI to ask, so the answer is
// always Stop: the text of the error (its code and the code's text, the VI
// and the chain of its callers) goes to standard error, the failing VI is
// aborted without waiting and the suspended caller element is resumed.
#include <cstdio>
#include <string>
#include <vector>

#include "zr/app.h"
#include "zr/call_chain.h"
#include "zr/error_text.h"
#include "zr/exec.h"
#include "zr/exec_abi.h"
#include "zr/main_event_services.h"
#include "zr/memory.h"
#include "zr/strings.h"
#include "zr/vi.h"
#include "zr/vi_run.h"

namespace {
std::string NameOf(const VI *vi) {
  if (!vi) return "?";
  ConstPStr name = VIName(vi);
  return name ? std::string(reinterpret_cast<const char *>(name + 1), name[0]) : std::string("?");
}

// The VI names from the failing VI's out through its callers.
std::vector<std::string> CallChainNames(UPtr ds) {
  std::vector<std::string> names;
  if (!ds) return names;
  names.push_back(NameOf(DSOwnerVI(ds)));
  UPtr at = ds;
  for (int32 depth = 0; depth < kMaxCallerDepth; ++depth) {
    VI *caller = nullptr;
    UPtr up = GetCallerInfo(at, &caller);
    if (!up || up == at) break;
    names.push_back(NameOf(caller));
    at = up;
  }
  return names;
}

std::string Joined(const std::vector<std::string> &names) {
  std::string text;
  for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}
}  // namespace

int32 ShowVIErrorDialog(QE *caller, MgErr code, LStrHandle source, UPtr ds) {
  const std::vector<std::string> chain = CallChainNames(ds);
  char suffix[300];
  ErrorTextSuffix(code, suffix, int32(sizeof suffix));
  std::string text =
      "Error " + std::to_string(code) + suffix + " occurred at " + (chain.empty() ? "?" : chain.front());
  if (source && *source && LStrLen(*source) > 0)
    text += " (" + std::string(reinterpret_cast<const char *>(LStrBuf(*source)), size_t(LStrLen(*source))) + ")";
  text += "\nCall chain: " + Joined(chain) + "\n";
  std::fputs(text.c_str(), stderr);
  // The answer Stop: the failing VI's call is aborted without waiting.
  if (ds) (void)AbortVI(ds, 0);
  if (source) DSDisposeHandle(reinterpret_cast<UHandle>(source));
  if (caller) SchedQE(caller);
  return kErrorDialogStop;
}

int32 ShowVIErrorDialogFor(const WEventRec *event) {
  return ShowVIErrorDialog(static_cast<QE *>(event->GetPtr(kVIEventSecond)), MgErr(event->GetI32(kVIEventExtra)),
                    static_cast<LStrHandle>(event->GetPtr(kVIEventExtra + 4)),
                    static_cast<UPtr>(event->GetPtr(kVIEventDataSpace)));
}
