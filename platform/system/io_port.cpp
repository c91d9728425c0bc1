/*
 * Port access is done as file access: the port number is the offset into one device descriptor,
 * opened at first use and shared by reads and writes.
 */
#include "platform/system/io_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <mutex>

namespace platform {
namespace {
constexpr char kPortDevice[] = "/dev/port";

// The device, opened once; -1 when it cannot be had.
int PortDevice() {
  static std::once_flag once;
  static int fd = -1;
  // A failed open is final: call_once does not run it again, so later calls keep returning false.
  std::call_once(once, [] { fd = open(kPortDevice, O_RDWR | O_CLOEXEC); });
  return fd;
}
}  // namespace

bool IoPortRead(uint16_t port, void *value, size_t size) {
  const int fd = PortDevice();
  return fd >= 0 && pread(fd, value, size, off_t(port)) == ssize_t(size);
}

bool IoPortWrite(uint16_t port, const void *value, size_t size) {
  const int fd = PortDevice();
  return fd >= 0 && pwrite(fd, value, size, off_t(port)) == ssize_t(size);
}

}  // namespace platform
