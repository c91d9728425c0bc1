// Running the engine's programs as child processes in tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct ChildProcess {
  pid_t pid = -1;
  int outputFd = -1;   // the read end of its standard output and error
  std::string output;  // what it wrote, read while waiting for it
};

// Starts program with the arguments (argv[0] is the program itself); its
// standard output and error go to one pipe, read into output by
// WaitChild, or with an errorFile its standard error goes to that file
// (made anew). Returns pid -1 on failure.
ChildProcess StartChild(const std::string &program, const std::vector<std::string> &args,
                        const std::string &errorFile = std::string());
// As StartChild, but the child's standard output is outputFd (a file or
// pipe of the caller's, which the caller still owns): only its standard
// error is read into output.
ChildProcess StartChildWritingTo(const std::string &program, const std::vector<std::string> &args, int outputFd);
// A child still running this long after the wait began is taken to hang.
constexpr int kChildHangSeconds = 300;
// What WaitChild answers for a child that hung: it was killed and reaped.
constexpr int kChildHung = -3;
// Waits for the child and returns its exit code (-1 when it did not exit
// normally). With noHang, returns -2 at once when it is still running.
// Otherwise a child still running after hangSeconds is killed (a hang must
// not leave the program running once the test gives up) and kChildHung
// returned; the bound only ever ends a wait that would not end.
int WaitChild(ChildProcess &child, bool noHang = false, int hangSeconds = kChildHangSeconds);
// True when no process of that id is left: a child killed and reaped.
bool ProcessGone(pid_t pid);
// Runs the program to the end: its exit code and its output (with an
// errorFile, its standard output alone; standard error is in the file).
int RunChild(const std::string &program, const std::vector<std::string> &args, std::string *output,
             const std::string &errorFile = std::string());
std::string ReadFile(const std::string &path);
// A new private folder under the temporary folder ($TMPDIR or /tmp),
// removed with what it holds when the process exits; empty when none could
// be made.
std::string MakeTempFolder();
void WriteFile(const std::string &path, const std::string &text);
