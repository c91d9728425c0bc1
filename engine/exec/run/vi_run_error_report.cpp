// The error report of a run, on the main thread (code 8): the message
// names the VI, the control or node where the error arose, the error code
// and the VI whose run it belongs to; it is shown in an alert (headless:
// as one line on standard error) unless the VI is a proxy caller or the
// run was cancelled (43), and the run is reset.
//
// The wording comes from string list 313 of the engine's resources: item 3
// for a source with a name ("%p" VI, "%p" name, "%d" code, "%p" running
// VI), item 2 for a control without a name and item 1 for a node (names of
// diagram nodes are not kept at run time), both with ("%p" VI, "%d" code,
// "%p" running VI). An item that is missing, or whose conversions are not
// exactly those, gives way to the built-in text: a format from a file is
// never handed more or other arguments than it asks for. The alert adds the
// code's text (from the engine's error-text file) right after the code.
#include <cstring>
#include <string>

#include "zr/app.h"
#include "zr/editor.h"
#include "zr/error_text.h"
#include "zr/fpdco.h"
#include "zr/headless.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/type_desc.h"
#include "zr/vi.h"
#include "zr/vi_run.h"
#include "zr/vi_run_procs.h"

namespace {
constexpr int32 kRunErrorList = 313;
constexpr int32 kErrCancelledRun = 43;

enum : int32 { kItemAtNode = 1, kItemAtUnnamedControl = 2, kItemAtNamedSource = 3 };

struct ErrorItem {
  const char *conversions;  // 'p' a name, 'd' the code, in order
  const char *builtIn;
};
const ErrorItem kItems[] = {
    {},
    {"pdp", "\"%p\" stopped with error %ld at a node of its diagram (run of \"%p\")."},
    {"pdp", "\"%p\" stopped with error %ld at a control without a label (run of \"%p\")."},
    {"ppdp", "\"%p\" stopped at \"%p\" with error %ld (run of \"%p\")."},
};

// Whether format converts exactly the expected arguments, in order: only
// "%p", "%d" and "%ld" (no widths, which could pad without bound) and "%%".
bool ConvertsExactly(const char *format, const char *expected) {
  for (const char *c = format; *c; ++c) {
    if (*c != '%') continue;
    ++c;
    if (*c == '%') continue;
    if (*c == 'l') ++c;
    if (*c != 'p' && *c != 'd') return false;
    if (*expected != (*c == 'p' ? 'p' : 'd')) return false;
    ++expected;
  }
  return *expected == 0;
}

// Item number's format as C text: the resource's when usable, else the
// built-in one.
void ItemFormat(int32 number, char *out) {
  uInt8 item[256];
  const ResRefnum chain = EngineResChain();
  if (chain && RGetIndString(chain, item, kRunErrorList, number) == kErrNone) {
    PToCStr(item, out);
    if (ConvertsExactly(out, kItems[number].conversions)) return;
  }
  std::strcpy(out, kItems[number].builtIn);
}

// The format with text placed right after its code conversion, its percent
// signs doubled so that they print as themselves. The format is one that
// ConvertsExactly took, or a built-in one.
std::string WithTextAfterCode(const char *format, const char *text) {
  std::string out;
  for (const char *c = format; *c; ++c) {
    out += *c;
    if (*c != '%') continue;
    out += *++c;
    if (*c == 'l') out += *++c;
    if (*c != 'd') continue;
    for (const char *t = text; *t; ++t) out.append(*t == '%' ? "%%" : std::string(1, *t));
  }
  return out;
}

VI *OwnerVIOrNull(UPtr ds) { return ds ? DSField<VI *>(ds, ZR_DS_VI) : nullptr; }

// A source of zero or below names the controller of that index negated;
// null when it is no controller of the data space or has no name. A
// positive source is a diagram node: no name.
ConstPStr ControlName(UPtr ds, int32 source, bool *isControl) {
  *isControl = false;
  if (source > 0 || !DSField<FPDCO *>(ds, ZR_DS_CONTROLLERS) || -source >= DSControllerCount(ds)) return nullptr;
  *isControl = true;
  const TypeDesc *td = ControllerValueType(ds, DSController(ds, -source));
  return td ? TDName(td) : nullptr;
}

// The message with codeText after the code.
void ComposeRunError(UPtr ds, QE *element, int32 code, int32 source, const char *codeText, char *out, int32 size) {
  VI *running = OwnerVIOrNull(ds);
  UPtr where = element && element->dataSpace ? element->dataSpace : ds;
  VI *vi = OwnerVIOrNull(where) ? OwnerVIOrNull(where) : running;
  bool isControl;
  ConstPStr name = ControlName(where, source, &isControl);
  const int32 number = name && name[0] ? kItemAtNamedSource : isControl ? kItemAtUnnamedControl : kItemAtNode;
  char item[256];
  ItemFormat(number, item);
  const std::string format = WithTextAfterCode(item, codeText);
  if (number == kItemAtNamedSource)
    SNPrintf(out, size, format.c_str(), VIName(vi), name, long(code), VIName(running));
  else
    SNPrintf(out, size, format.c_str(), VIName(vi), long(code), VIName(running));
}
}  // namespace

void RunErrorMessage(UPtr ds, QE *element, int32 code, int32 source, char *out, int32 size) {
  ComposeRunError(ds, element, code, source, "", out, size);
}

// The alert may run a nested loop in which the run is reset and run again:
// only a report that still names the current run resets it afterwards.
bool ReportRunErrorOnUI(UPtr ds, QE *element, int32 code, int32 source, int32 count) {
  const auto runCount = [ds] { return DSField<int32>(ds, ZR_DS_RUN_COUNT); };
  if (runCount() != count && runCount() != count + 1) return false;
  VI *vi = OwnerVIOrNull(ds);
  const bool shown = vi->kind != kVIKindProxyCaller && code != kErrCancelledRun;
  if (shown) {
    char codeText[300], message[1024];
    ErrorTextSuffix(code, codeText, int32(sizeof codeText));
    ComposeRunError(ds, element, code, source, codeText, message, int32(sizeof message));
    if (RunsHeadless())
      ReportRunErrorLine(message);
    else
      OneButtonAlert(message, "OK");
  }
  if (runCount() == count) (void)Reset(ds, 0);
  return shown;
}
