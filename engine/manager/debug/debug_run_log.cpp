// The name of this run's debug log. Runs of one application, version and
// user share the log folder and the name prefix, and several of them may
// run at once; each keeps a log of its own, and no run moves or removes the
// log of a run that still runs.
//
// The names come in numbered pairs: prefix + "cur.txt" with prefix +
// "log.txt", then prefix + "2_cur.txt" with prefix + "2_log.txt", and so on.
// A running process holds a lock on its current log (platform::FileLock:
// the lock ends with the process, however it ends). At start a run takes
// the first pair whose current log no one holds. When that file is there,
// the run that wrote it has ended: it is moved to the pair's previous name,
// replacing the log before it, and the new run starts the current name
// afresh. A lone run therefore always writes "cur.txt" and finds the log of
// the run before under "log.txt". The pair is chosen under a lock on the
// folder, so two runs that start together never choose the same one; in
// the run's private temporary folder, where its logs go when the user's
// state folder cannot be had, no other run chooses.
#include <atomic>
#include <string>

#include "manager/debug/debug_internal.h"
#include "platform/files/file_lock.h"
#include "platform/files/file_system.h"

namespace dbg {
namespace {
using platform::FileLock;

// More runs at once than this keep no log.
constexpr int32 kMaxRunLogs = 64;

FileLock gRunLog;
// The pair this run writes, 0 before it has one.
std::atomic<int32> gPair{0};

// The start of the pair's two names, inside the folder.
std::string PairStem(int32 pair) {
  const std::string prefix = LogNamePrefix();
  if (pair <= 1) return prefix;
  const std::string tag = std::to_string(pair) + "_";
  return prefix.substr(0, kMaxLogPrefix - tag.size()) + tag;
}

// Takes the pair's current log when no running process holds it, moving
// the log of the run that ended to the previous name; false when the pair
// is in use or its file cannot be locked.
bool TakePair(const std::string &stem) {
  const std::string current = stem + "cur.txt";
  switch (gRunLog.Lock(current.c_str(), FileLock::Wait::kNo, FileLock::Create::kNo)) {
    case FileLock::Result::kBusy:
    case FileLock::Result::kFailed: return false;
    case FileLock::Result::kLocked:
      gRunLog.Release();
      // The previous log goes first: a rename over a file makes the file
      // system write the renamed log's data out at once (about 0.15 ms of
      // every start here), where a rename to a free name does not.
      (void)platform::RemoveEntry((stem + "log.txt").c_str());
      platform::RenameReplacing(current.c_str(), (stem + "log.txt").c_str());
      break;
    case FileLock::Result::kMissing: break;
  }
  return gRunLog.Lock(current.c_str(), FileLock::Wait::kNo, FileLock::Create::kYes) == FileLock::Result::kLocked;
}
}  // namespace

std::string ClaimRunLog() {
  ReleaseRunLog();
  bool shared = true;
  const std::string folder = LogFolderText(&shared);
  if (folder.empty()) return "";
  // Only a folder that other runs share needs the lock; this run's private
  // temporary folder is locked by the run itself, for its whole life.
  FileLock choosing;
  if (shared &&
      choosing.Lock(folder.c_str(), FileLock::Wait::kYes, FileLock::Create::kNo) != FileLock::Result::kLocked)
    return "";
  for (int32 pair = 1; pair <= kMaxRunLogs; ++pair) {
    const std::string stem = folder + PairStem(pair);
    if (TakePair(stem)) {
      gPair = pair;
      return stem + "cur.txt";
    }
  }
  return "";
}

void ReleaseRunLog() {
  gRunLog.Release();
  gPair = 0;
}

std::string PreviousLogName() {
  const std::string folder = LogFolderText();
  if (folder.empty()) return "";
  return folder + PairStem(gPair > 0 ? gPair.load() : 1) + "log.txt";
}
}  // namespace dbg
