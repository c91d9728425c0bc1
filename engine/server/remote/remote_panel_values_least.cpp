// The least form of what the remote-panel server takes of a panel's
// values, which the remote panels replace.
// No remote-panel server exists yet: no client views a panel, so a new
// value has no viewer to go to; the observers that are no remote-panel
// connections (the local one) take no value-change report; the
// remote-panel chart tables hold nothing. The registrations of chart
// histories are recorded: compiled code makes them on execution threads,
// so the record has a lock.
#include <mutex>

#include "zr/errors.h"
#include "zr/server.h"

namespace {
std::mutex gChartRegistrationsLock;
FPChartRegistrationRecord gChartRegistrations;
}  // namespace

void FPPReportNewValue(VI * /*vi*/, int32 /*index*/) {}

MgErr FPPReportValueChange(VI * /*vi*/, int32 /*index*/) { return kErrNone; }

MgErr FPRegisterChartHistory(UPtr ds, int32 recordOffset, int32 create) {
  std::lock_guard<std::mutex> lock(gChartRegistrationsLock);
  ++(create ? gChartRegistrations.made : gChartRegistrations.removed);
  gChartRegistrations.lastDataSpace = ds;
  gChartRegistrations.lastRecord = recordOffset;
  return kErrNone;
}

FPChartRegistrationRecord RecordedFPChartRegistrations(void) {
  std::lock_guard<std::mutex> lock(gChartRegistrationsLock);
  return gChartRegistrations;
}

void ResetRecordedFPChartRegistrations(void) {
  std::lock_guard<std::mutex> lock(gChartRegistrationsLock);
  gChartRegistrations = {};
}
