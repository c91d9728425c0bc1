// Stack traces of the calling thread and names for their addresses.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/threads/os_thread.h"
#include "platform/modules/symbol_lookup.h"
#include "zr/debug.h"

StackTrace::StackTrace(int32 capacity) : capacity_(std::clamp(capacity, int32(0), kMaxAddresses)) {}

StackTrace::~StackTrace() = default;

__attribute__((noinline)) int32 StackTrace::Capture(int32 skip) {
  void *frames[kMaxAddresses + 32];
  const int32 wanted = std::min<int32>(capacity_ + std::max(skip, int32(0)) + 4, int32(std::size(frames)));
  const int32 got = platform::StackReturnAddresses(frames, wanted);
  // The capture counts as the first frame: find where the caller's frame
  // starts, whatever frames the run time put before it.
  int32 first = std::max(skip, int32(0));
  const void *caller = __builtin_return_address(0);
  for (int32 i = 0; i < got; ++i)
    if (frames[i] == caller) {
      first = i + std::max(skip, int32(1)) - 1;
      break;
    }
  count_ = 0;
  for (int32 i = first; i < got && count_ < capacity_; ++i) addresses_[count_++] = frames[i];
  return count_;
}

int32 StackTrace::CaptureFrom(const void *frame, const void *first, int32 skip) {
  count_ = 0;
  int32 seen = 0;
  if (first) {
    if (seen++ >= skip && count_ < capacity_) addresses_[count_++] = first;
  }
  uintptr_t low = 0, high = 0;
  if (!platform::OsThreadStackBounds(&low, &high)) return count_;
  // Each frame holds {saved frame pointer, return address}; the chain
  // moves towards older frames, that is upwards on this stack.
  uintptr_t at = reinterpret_cast<uintptr_t>(frame);
  while (count_ < capacity_ && at >= low && at + 2 * sizeof(uintptr_t) <= high && at % sizeof(uintptr_t) == 0) {
    const uintptr_t *pair = reinterpret_cast<const uintptr_t *>(at);
    const uintptr_t next = pair[0];
    const void *returnAddress = reinterpret_cast<const void *>(pair[1]);
    if (!returnAddress) break;
    if (seen++ >= skip) addresses_[count_++] = returnAddress;
    if (next <= at) break;
    at = next;
  }
  return count_;
}

StackAddressList StackTrace::MakeAddressList() const { return StackAddressList(addresses_, count_, capacity_); }

// The list names only the addresses it was given; the capacity they came
// from is not needed to name them.
StackAddressList::StackAddressList(const void *const *addresses, int32 count, int32)
    : count_(count), addresses_(addresses) {}

StackAddressList::~StackAddressList() = default;

void StackAddressList::SetLookupKind(int32 kind) { lookupKind_ = kind; }

int32 StackAddressList::Resolve(StackEntry *entries, int32 room) {
  const int32 n = std::min(count_, room);
  for (int32 i = 0; i < n; ++i) ResolveOne(addresses_[i], &entries[i]);
  return n;
}

void StackAddressList::ResolveOne(const void *address, StackEntry *entry) {
  entry->address = uInt32(reinterpret_cast<uintptr_t>(address));
  SymbolLookup(lookupKind_, address, entry->text, int32(sizeof entry->text), &entry->offset);
}

void SymbolLookup(int32 kind, const void *address, char *buffer, int32 length, uInt32 *offset) {
  if (!buffer || length <= 0) return;
  std::string module = "<unknown>", function = "<unknown>";
  uintptr_t base = 0, distance = 0;
  if (platform::ModuleOfAddress(address, &module, &base)) distance = reinterpret_cast<uintptr_t>(address) - base;
  // The debug log names modules only: looking symbols up is slow.
  if (kind != kSymbolsModulesOnly) {
    uintptr_t fromFunction = 0;
    if (platform::FunctionOfAddress(address, &function, &fromFunction)) distance = fromFunction;
  }
  const std::string text = module + " " + function;
  const size_t n = std::min(text.size(), size_t(length) - 1);
  memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  if (offset) *offset = uInt32(distance);
}
