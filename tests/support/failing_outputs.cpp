/*
 * Points one link at /dev/full and the other at a pipe whose read end is closed at once.
 */
#include "tests/support/failing_outputs.h"

#include <unistd.h>

#include "platform/process/quit_signals.h"

int LinkFailingOutputs(const std::string &fullLink, const std::string &closedLink) {
  platform::IgnoreBrokenPipe();
  int ends[2];
  if (pipe(ends) != 0) return -1;
  close(ends[0]);
  // The link names a descriptor of this process, so it works only while that stays open.
  const std::string writeEnd = "/proc/self/fd/" + std::to_string(ends[1]);
  if (symlink("/dev/full", fullLink.c_str()) != 0 || symlink(writeEnd.c_str(), closedLink.c_str()) != 0) {
    close(ends[1]);
    return -1;
  }
  return ends[1];
}
