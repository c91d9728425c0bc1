// A library the start-up benchmark preloads into the demo it runs: it
// counts the bytes the program reads from one file, named by
// ZR_COUNT_READS_OF, through read, pread and mmap, and keeps the running
// total, as twenty decimal digits, at the start of the file named by
// ZR_COUNT_READS_TO (written at each counted read, so a program that ends
// without running its exit handlers is counted too). Each read asks what
// file its descriptor is open on: a descriptor number the file had once
// may since have been closed and reused for another file, by calls that
// pass this library by (the C library's own opens, duplicates). The
// loader's mapping of a program or library is not a read of the program's
// own. Both the plain and the 64-bit-offset names are defined here, so the
// headers must not map one onto the other.
#undef _FILE_OFFSET_BITS
#undef _TIME_BITS
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<long long> gTotal{0};
dev_t gDevice = 0;
ino64_t gInode = 0;
int gOut = -1;
bool gReady = false;

template <typename F>
F Next(const char *name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

__attribute__((constructor)) void StartCounting() {
  const char *of = getenv("ZR_COUNT_READS_OF");
  const char *to = getenv("ZR_COUNT_READS_TO");
  struct stat64 st {};
  if (!of || !to || stat64(of, &st) != 0) return;
  gDevice = st.st_dev;
  gInode = st.st_ino;
  gOut = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  gReady = gOut >= 0;
  unsetenv("LD_PRELOAD");                                            // the programs this one starts are not counted
  if (gReady) (void)!pwrite(gOut, "00000000000000000000\n", 21, 0);  // counting from here on
}

// 64-bit calls: a 64-bit inode number does not fit the plain ones.
bool IsTheFile(int fd) {
  struct stat64 st {};
  return fd >= 0 && fstat64(fd, &st) == 0 && st.st_dev == gDevice && st.st_ino == gInode;
}

void Count(int fd, long long bytes) {
  if (!gReady || bytes <= 0 || !IsTheFile(fd)) return;
  const long long total = gTotal += bytes;
  char text[24];
  const int n = snprintf(text, sizeof text, "%020lld\n", total);
  (void)!pwrite(gOut, text, size_t(n), 0);
}
}  // namespace

// The build hides symbols by default; these must replace the C library's.
#define ZR_SHOWN __attribute__((visibility("default")))

extern "C" {
ZR_SHOWN ssize_t read(int fd, void *buffer, size_t count) {
  static const auto next = Next<ssize_t (*)(int, void *, size_t)>("read");
  const ssize_t got = next(fd, buffer, count);
  Count(fd, got);
  return got;
}
ZR_SHOWN ssize_t pread(int fd, void *buffer, size_t count, off_t offset) {
  static const auto next = Next<ssize_t (*)(int, void *, size_t, off_t)>("pread");
  const ssize_t got = next(fd, buffer, count, offset);
  Count(fd, got);
  return got;
}
ZR_SHOWN ssize_t pread64(int fd, void *buffer, size_t count, off64_t offset) {
  static const auto next = Next<ssize_t (*)(int, void *, size_t, off64_t)>("pread64");
  const ssize_t got = next(fd, buffer, count, offset);
  Count(fd, got);
  return got;
}
ZR_SHOWN void *mmap(void *at, size_t length, int protection, int flags, int fd, off_t offset) {
  static const auto next = Next<void *(*)(void *, size_t, int, int, int, off_t)>("mmap");
  void *view = next(at, length, protection, flags, fd, offset);
  if (view != MAP_FAILED) Count(fd, (long long)length);
  return view;
}
ZR_SHOWN void *mmap64(void *at, size_t length, int protection, int flags, int fd, off64_t offset) {
  static const auto next = Next<void *(*)(void *, size_t, int, int, int, off64_t)>("mmap64");
  void *view = next(at, length, protection, flags, fd, offset);
  if (view != MAP_FAILED) Count(fd, (long long)length);
  return view;
}
}
