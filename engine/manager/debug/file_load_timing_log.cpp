// The file-load timing log: when each phase of loading a file happened.
#include <string>

#include "manager/output/string_output.h"
#include "zr/debug.h"
#include "zr/time.h"

// Writes one tab-separated line per load phase, with file name and millisecond timestamp, to a log
// in the temporary folder. Lines are dropped until Start has opened a sink, and again after Stop
// deletes it.
FileLoadTimingLog &TheFileLoadTimingLog() {
  static FileLoadTimingLog log;
  return log;
}

void FileLoadTimingLog::Start(const char *name) {
  OutputFileNameBase *fileName = NewOutFileName(kOutFileTempFolder, name, false);
  // Without a file name, a log already running carries on unchanged.
  if (!fileName) return;
  DPrintf("Writing File Load Timing Log to %s", fileName->Path());
  delete sink_;
  sink_ = NewFileSink(*fileName);
  if (sink_) {
    sink_->Open(0);
    enabled_ = 1;
  }
  delete fileName;
}

void FileLoadTimingLog::Stop() {
  enabled_ = 0;
  delete sink_;
  sink_ = nullptr;
}

void FileLoadTimingLog::Log(const char *phase, const char *fileName) {
  // The sink is tested too, because a repeated Start that gets no sink leaves enabled_ set.
  if (!enabled_ || !sink_) return;
  sink_->Printf("File:\t%s\tPhase:\t%s\tTimestamp:\t%d\n", fileName, phase, int(MilliSecs()));
}

void FileLoadTimingLog::LogPStr(const char *phase, ConstPStr fileName) {
  const std::string name = fileName ? std::string(reinterpret_cast<const char *>(fileName + 1), fileName[0]) : "";
  Log(phase, name.c_str());
}
