// The fuzz targets are linked with _exit wrapped (-Wl,--wrap=_exit). The
// engine ends the process with _exit(1) after a fatal report (DAbort), and
// libFuzzer, which then sees neither a signal nor exit(), would drop the
// input that led there. A failing _exit aborts instead, so libFuzzer keeps
// the input as a crash.
#include <cstdlib>

extern "C" [[noreturn]] void __real__exit(int status);

extern "C" [[noreturn]] void __wrap__exit(int status) {
  if (status != 0) std::abort();
  __real__exit(status);
}
