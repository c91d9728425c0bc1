// An X server of the test's own: Xvfb with one 1024 x 768 screen of depth
// 24, no TCP, on the display number it chooses itself (-displayfd). Suites
// that need X start one and fail, never skip, when it cannot be started;
// the server ends with the object, killed by its process id.
//
//   XvfbServer server;
//   ASSERT_TRUE(server.Start()) << server.Error();
//   ... connect to server.DisplayName() ...
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class XvfbServer {
 public:
  XvfbServer() = default;
  ~XvfbServer() { Stop(); }
  XvfbServer(const XvfbServer &) = delete;
  XvfbServer &operator=(const XvfbServer &) = delete;

  // Starts the server with the extra arguments (say "-extension",
  // "MIT-SHM") and waits until it names its display; false with the reason
  // in Error() when it cannot be started or names none in time.
  [[nodiscard]] bool Start(const std::vector<std::string> &extraArgs = {});
  // Ends the server (SIGTERM, then SIGKILL when it lingers) and reaps it.
  void Stop();
  // ":N" once started.
  const std::string &DisplayName() const { return display_; }
  const std::string &Error() const { return error_; }
  pid_t Pid() const { return pid_; }

 private:
  bool Fail(const std::string &why);
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
  std::string logFile_;  // the server's standard error
};
