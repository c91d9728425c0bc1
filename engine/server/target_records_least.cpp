// The least form of the target layer's records, which the target protocol
// replaces.
// The target layer's records of the data spaces that a remote target runs:
// a VI's execution record on the target. No target connects to this
// engine yet, so records come only from TargetRecordAttach, which the
// target layer calls once a target takes a data space. Kept on the main
// thread.
#include <map>
#include <memory>

#include "zr/errors.h"
#include "zr/server.h"

struct TargetRecord {
  VI *vi;
  UPtr ds;
};

namespace {
std::map<UPtr, std::unique_ptr<TargetRecord>> &Records() {
  static std::map<UPtr, std::unique_ptr<TargetRecord>> records;
  return records;
}
}  // namespace

MgErr TargetRecordAttach(VI *vi, UPtr ds) {
  if (!vi || !ds) return kErrArg;
  std::unique_ptr<TargetRecord> &record = Records()[ds];
  if (!record) record = std::make_unique<TargetRecord>();
  *record = TargetRecord{vi, ds};
  return kErrNone;
}

TargetRecord *TargetRecordOf(UPtr ds) {
  const auto found = Records().find(ds);
  return found == Records().end() ? nullptr : found->second.get();
}

void TargetReleaseVIRecords(const VI *vi) {
  std::erase_if(Records(), [vi](const auto &entry) { return entry.second->vi == vi; });
}

int32 TargetRecordCount(void) { return int32(Records().size()); }
