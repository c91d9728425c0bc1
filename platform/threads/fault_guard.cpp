#include "platform/threads/fault_guard.h"

#include <setjmp.h>
#include <signal.h>

#include <cstdlib>
#include <mutex>

namespace platform {
namespace {
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
constexpr size_t kAltStackSize = 64 * 1024;

struct GuardFrame {
  sigjmp_buf jump;
  GuardFrame *outer;
};

thread_local GuardFrame *tInnermost = nullptr;
struct sigaction gPrevious[sizeof kFaultSignals / sizeof kFaultSignals[0]];

// The alternate signal stack of a thread that used the guard, made on its
// first guarded call unless the thread already has one (a sanitizer gives
// each thread its own), and taken down when the thread ends.
class AltStack {
 public:
  void Ensure() {
    if (memory_) return;
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
    memory_ = malloc(kAltStackSize);
    if (!memory_) return;
    stack_t mine{};
    mine.ss_sp = memory_;
    mine.ss_size = kAltStackSize;
    if (sigaltstack(&mine, nullptr) != 0) {
      free(memory_);
      memory_ = nullptr;
    }
  }
  ~AltStack() {
    if (!memory_) return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    (void)sigaltstack(&off, nullptr);
    free(memory_);
  }

 private:
  void *memory_ = nullptr;
};
thread_local AltStack tAltStack;

int IndexOf(int signal) {
  for (size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i)
    if (kFaultSignals[i] == signal) return int(i);
  return -1;
}

// A fault outside any guarded call goes where it went before the guard
// existed: to the earlier handler, or to the default action (the faulting
// instruction runs again with it, or a sent signal is raised again).
void PassOn(int signal, siginfo_t *info, void *context) {
  const int at = IndexOf(signal);
  const struct sigaction &previous = gPrevious[at];
  if (previous.sa_flags & SA_SIGINFO) {
    if (previous.sa_sigaction) return previous.sa_sigaction(signal, info, context);
  } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
    return previous.sa_handler(signal);
  }
  struct sigaction fallback{};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal, &fallback, nullptr);
  if (info->si_code <= 0) raise(signal);
}

void OnFault(int signal, siginfo_t *info, void *context) {
  if (GuardFrame *frame = tInnermost) siglongjmp(frame->jump, signal);
  PassOn(signal, info, context);
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < sizeof kFaultSignals / sizeof kFaultSignals[0]; ++i) {
      struct sigaction action{};
      action.sa_sigaction = OnFault;
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      sigemptyset(&action.sa_mask);
      sigaction(kFaultSignals[i], &action, &gPrevious[i]);
    }
  });
}
}  // namespace

int RunGuarded(void (*body)(void *), void *argument) {
  InstallHandlers();
  tAltStack.Ensure();
  GuardFrame frame;
  frame.outer = tInnermost;
  // The signal mask is saved so that the fault's signal, blocked while its
  // handler runs, is unblocked again after the jump.
  const int signal = sigsetjmp(frame.jump, 1);
  if (signal == 0) {
    tInnermost = &frame;
    body(argument);
  }
  tInnermost = frame.outer;
  return signal;
}

bool InsideGuardedCall() { return tInnermost != nullptr; }

void PassFaultsToDefaultAction() {
  InstallHandlers();
  for (struct sigaction &previous : gPrevious) {
    previous = {};
    previous.sa_handler = SIG_DFL;
  }
}
}  // namespace platform
