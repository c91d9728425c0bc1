// A VI reference's main-thread work asked for from another thread: posted
// to the main loop, the asking thread waiting for its result.
//
// Each waiting request has a ticket in a table. The posted call carries
// the work, the reference and the ticket by value and owns nothing, since
// after a quit the main loop drops posted calls undelivered. When it runs
// it looks its ticket up: the work is done only while someone still waits
// for it, and its result is left under the ticket for the waiter, who
// takes the ticket out of the table when it leaves, whether served or not.
// The quit flag has no event to wait on: a waiter looks at it again every
// kQuitCheck.
#include "zr/vi_ref_main_thread.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>

#include "zr/app.h"
#include "zr/errors.h"
#include "zr/events.h"
#include "zr/thread.h"
#include "zr/vi_refs.h"

namespace {
constexpr auto kQuitCheck = std::chrono::milliseconds(100);

struct Outcome {
  bool done = false;
  MgErr err = kErrNone;
};

std::mutex gLock;
std::condition_variable gServed;
std::map<uInt32, Outcome> gWaiting;  // by ticket
uInt32 gLastTicket;

bool StillWaited(uInt32 ticket) {
  std::lock_guard<std::mutex> hold(gLock);
  return gWaiting.count(ticket) != 0;
}

void RunPosted(intptr_t work, intptr_t viRef, intptr_t ticket, intptr_t) {
  if (!StillWaited(uInt32(ticket))) return;
  const MgErr err = reinterpret_cast<VIRefMainThreadWork>(work)(uInt32(viRef));
  std::lock_guard<std::mutex> hold(gLock);
  auto it = gWaiting.find(uInt32(ticket));
  if (it == gWaiting.end()) return;
  it->second = Outcome{true, err};
  gServed.notify_all();
}

// A new ticket in the table; 0 without memory.
uInt32 TakeTicket() {
  std::lock_guard<std::mutex> hold(gLock);
  if (++gLastTicket == 0) ++gLastTicket;
  try {
    gWaiting.emplace(gLastTicket, Outcome{});
  } catch (const std::bad_alloc &) {
    return 0;
  }
  return gLastTicket;
}
}  // namespace

MgErr VIRefOnMainThread(VIRefMainThreadWork work, uInt32 viRef) {
  if (!work) return kErrArg;
  if (ThIsMainThread()) return work(viRef);
  if (WQuitRequested()) return kErrBadVIRef;
  const uInt32 ticket = TakeTicket();
  if (!ticket) return kErrMemFull;
  const MgErr posted = WPostProcCall(RunPosted, reinterpret_cast<intptr_t>(work), intptr_t(viRef), intptr_t(ticket), 0);
  std::unique_lock<std::mutex> hold(gLock);
  MgErr result = posted != kErrNone ? posted : kErrBadVIRef;
  for (auto it = gWaiting.find(ticket); posted == kErrNone;) {
    if (it->second.done) {
      result = it->second.err;
      break;
    }
    if (WQuitRequested()) break;
    (void)gServed.wait_for(hold, kQuitCheck);
  }
  gWaiting.erase(ticket);
  return result;
}
