/*
 * Spawns a child with the caller's environment, blocks until it is reaped and turns its wait
 * status into one int.
 */
#include "platform/process/run_program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char **environ;

namespace platform {
int RunProgramAndWait(const std::string &program, const std::vector<std::string> &arguments) {
  std::vector<char *> argv;
  argv.push_back(const_cast<char *>(program.c_str()));
  for (const std::string &argument : arguments) argv.push_back(const_cast<char *>(argument.c_str()));
  // The spawn call finds the end of the array by this null.
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  pid_t done;
  // An interrupted wait is repeated, or the child would stay unreaped.
  do {
    done = waitpid(pid, &status, 0);
  } while (done < 0 && errno == EINTR);
  // A child killed by a signal has no exit code.
  if (done != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
}  // namespace platform
