// The text that says why a VI cannot run, from the engine's string list
// 14200: a line for each reference of the VI (and of its data space) that
// waits for its item, the same for bound subVIs that cannot run either,
// and, when no reference explains it, a line chosen by the VI's flags.
#include <vector>

#include "objheap/heap/objheap_internal.h"
#include "zr/app.h"
#include "zr/printf.h"
#include "zr/resources.h"
#include "zr/strings.h"
#include "zr/vi.h"

#define OH_SOURCE "linker"

namespace {
constexpr int32 kBrokenReasonList = 14200;
enum : int32 {
  kReasonBadCall = 1,        // a subVI call is bad or a control does not match
  kReasonSubVIBusy = 2,      // a subVI runs at top level or cannot be entered
  kReasonFlags = 3,          // anything else: the flag word
  kReasonMissingSubVI = 4,
  kReasonMissingControl = 5,      // a control of a VI
  kReasonMissingControlOfControl = 6,
  kReasonUnboundFunction = 7,
};
constexpr uInt32 kBadCallFlags = 0x410007;

class BrokenReasonText {
 public:
  explicit BrokenReasonText(LStrHandle *text) : text_(text) {}

  // Adds the lines for vi and, recursively, its bound subVIs that cannot
  // run: 0, 42 for a VI the linker does not know, 2 without memory.
  MgErr Explain(VI *vi) {
    for (const VI *seen : visited_)
      if (seen == vi) return kErrNone;  // callers in a cycle are explained once
    visited_.push_back(vi);
    const LinkObj *viPublic = LinkVIPublic(vi);
    const LinkObj *dsPublic = vi->dataSpace ? LinkDataSpacePublic(vi->dataSpace) : nullptr;
    if (!viPublic || !dsPublic) {
      OH_PRINTF("Loaded VI doesn't have a public?");
      return kErrGeneric;
    }
    MgErr err = kErrNone;
    for (const LinkObj *pub : {viPublic, dsPublic}) {
      for (int32 i = 0; i < LinkObjRefCount(pub) && err == kErrNone; ++i) {
        const LinkRef *ref = LinkObjRefAt(pub, i);
        if (!ref->target)
          err = AddLine(ItemFor(pub, ref), ref->name->name, VIName(vi));
        else if (pub == viPublic && objheap::LinkIsVIClass(ref->linkClass))
          err = ExplainSubVI(ref);
      }
    }
    return err;
  }

  // When no reference explained anything, the line for vi's flags.
  MgErr ExplainFlags(const VI *vi) {
    if (found_) return kErrNone;
    if (vi->viFlags & kVISubVIBusy) return AddLine(kReasonSubVIBusy, nullptr, VIName(vi));
    if (vi->viFlags & kBadCallFlags) return AddLine(kReasonBadCall, nullptr, VIName(vi));
    uInt8 item[256], line[256];
    if (RGetIndString(EngineResChain(), item, kBrokenReasonList, kReasonFlags) != kErrNone) return kErrNone;
    PPrintfp(line, item, vi->viFlags);
    found_ = true;
    return Append(line);
  }

 private:
  static int32 ItemFor(const LinkObj *pub, const LinkRef *ref) {
    if (ref->linkClass == kLinkControl)
      return pub->linkClass == kLinkControl ? kReasonMissingControlOfControl : kReasonMissingControl;
    if (objheap::LinkIsVIClass(ref->linkClass) || ref->linkClass == kLinkDataSpace) return kReasonMissingSubVI;
    return kReasonUnboundFunction;
  }

  MgErr ExplainSubVI(const LinkRef *ref) {
    VI *subVI = static_cast<VI *>(ref->target->value);
    if (!subVI) {
      OH_WARN("Resolved external should have VI in memory");
      return kErrNone;
    }
    if ((subVI->execState & 0xF) != kExecStateBad) return kErrNone;
    const MgErr err = Explain(subVI);
    return err == kErrGeneric ? kErrNone : err;  // a subVI without publics adds nothing
  }

  // Item number of the list formatted with the item's and the VI's names.
  MgErr AddLine(int32 number, ConstPStr itemName, ConstPStr viName) {
    found_ = true;
    uInt8 item[256], line[256];
    const uInt8 empty[1] = {0};
    if (RGetIndString(EngineResChain(), item, kBrokenReasonList, number) != kErrNone) return kErrNone;
    PPrintfp(line, item, itemName ? itemName : empty, viName);
    return Append(line);
  }

  // The line and a line break.
  MgErr Append(ConstPStr line) {
    char text[300];
    SPrintf(text, "%p\n", line);
    return LStrHandleCatCStr(text_, text, 0);
  }

  LStrHandle *text_;
  std::vector<const VI *> visited_;
  bool found_ = false;
};
}  // namespace

MgErr LinkBrokenReasonText(VI *vi, LStrHandle *text) {
  if (!vi || !text) return kErrArg;
  BrokenReasonText reasons(text);
  const MgErr err = reasons.Explain(vi);
  if (err != kErrNone) return err;
  return reasons.ExplainFlags(vi);
}

#undef OH_SOURCE
