// Death tests fork the test program while its other threads keep running
// in the parent. A thread that is starting holds the loader's lock for a
// moment (the sanitizers list the loaded modules then); a child forked in
// that moment inherits the lock held and hangs as soon as it lists the
// modules itself, as a fatal report's stack trace and a sanitizer's
// report do. Every test program therefore waits, before each fork, until
// the lock is free.
#include <link.h>
#include <pthread.h>

namespace {
int ListNothing(dl_phdr_info *, size_t, void *) { return 1; }
void WaitForTheLoaderLock() { (void)dl_iterate_phdr(ListNothing, nullptr); }
[[maybe_unused]] const int gForkWaits = pthread_atfork(WaitForTheLoaderLock, nullptr, nullptr);
}  // namespace
