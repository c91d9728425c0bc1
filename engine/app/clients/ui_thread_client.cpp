// The user-interface client: a thread of its own that registers a kind-4
// client and, when its start of the engine was the first (it is then the
// engine's main thread), runs the main loop until the engine quits. The
// library named by the caller stays loaded until the client is ready, so
// that the code the host called cannot go away under the new thread.
#include <new>

#include "platform/modules/library.h"
#include "platform/threads/os_thread.h"
#include "zr/client.h"
#include "zr/events.h"
#include "zr/memory.h"

namespace {
struct UIThreadParam {
  ZRClient **out;
  void *module;
};

void *UIClientThread(void *argument) {
  auto *param = static_cast<UIThreadParam *>(argument);
  if (InitZRClient(param->out, 4, 0) == kErrNone && param->out && *param->out) (void)WaitZRClientReady(*param->out);
  if (param->module) (void)platform::LibClose(param->module);
  if (ThIsMainThread()) {
    ZRClientsSetQuitting(false);
    WMainLoop(1, 1);
  }
  ::operator delete(param, std::nothrow);
  return nullptr;
}
}  // namespace

MgErr InitUIThreadClient(ZRClient **out, const char *library) {
  if (ZRClientsQuitting()) return kErrArg;
  auto *param = static_cast<UIThreadParam *>(::operator new(sizeof(UIThreadParam), std::nothrow));
  if (!param) return kErrMemFull;
  param->out = out;
  platform::LibFailure failure = platform::LibFailure::kNone;
  char message[256];
  param->module = library ? platform::LibOpen(library, &failure, message, sizeof message) : nullptr;
  platform::OsThreadHandle thread = 0;
  if (const int err = platform::OsThreadStart(UIClientThread, param, 0, &thread)) {
    if (param->module) (void)platform::LibClose(param->module);
    ::operator delete(param, std::nothrow);
    return MgErr(err);
  }
  (void)platform::OsThreadDetach(thread);
  return kErrNone;
}
