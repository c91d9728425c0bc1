// The global compile state: acquired and released in nested pairs on the
// main thread. The outermost state lives here and is cleared in place;
// nested ones are allocated and link to the state they were opened in.
// The options, the area alignment and the platform tag carry over from
// one state to the next.
#include <cstring>

#include "objheap/heap/objheap_internal.h"
#include "zr/memory.h"
#include "zr/vi_data_space.h"

#define OH_SOURCE "dspace"

namespace {
constexpr uInt32 kPlatformI386 = FourCharTag("i386");

GCompileState gOutermost = {0, nullptr, nullptr, 0, 0, 0, 0, 0, 0, 0, kPlatformI386, nullptr};
GCompileState *gState = &gOutermost;
bool gTracing = false;

// Clears a state, keeping what carries over from carry (the platform tag
// falls back to "i386").
void ClearKeeping(GCompileState *state, const GCompileState &carry) {
  const GCompileState kept = carry;
  std::memset(state, 0, sizeof *state);
  state->mode = kept.mode;
  state->options = kept.options;
  state->alignment = kept.alignment;
  state->platform = kept.platform ? kept.platform : kPlatformI386;
}
}  // namespace

GCompileState *GCompile(void) { return gState; }

void GCompileSetTracing(bool on) { gTracing = on; }

MgErr AcquireGCompile(void) {
  GCompileState *old = gState;
  const int32 oldDepth = old->depth;
  GCompileState *next = old;
  if (oldDepth > 0) {
    next = reinterpret_cast<GCompileState *>(DSNewPClr(sizeof(GCompileState)));
    if (!next) {
      if (gTracing) OH_PRINTF("AcquireGCompile ERROR!!");
      return kErrMemFull;
    }
  }
  ClearKeeping(next, *old);
  if (next != old) next->outer = old;
  next->depth = oldDepth + 1;
  gState = next;
  if (gTracing && oldDepth > 0)
    OH_PRINTF("AcquireGCompile from 0x%lx %d to %lx %d", (unsigned long)old, int(oldDepth), (unsigned long)next,
              int(next->depth));
  return kErrNone;
}

void ReleaseGCompile(void) {
  GCompileState *inner = gState;
  GCompileState *outer = inner->outer;
  if (outer) {
    if (inner->depth != outer->depth + 1) {
      if (gTracing) OH_PRINTF("ReleaseGCompile bad nesting ERROR!!");
      OH_WARN("bad nesting");
    }
    if (gTracing)
      OH_PRINTF("ReleaseGCompile from 0x%lx %d to %lx %d", (unsigned long)inner, int(inner->depth),
                (unsigned long)outer, int(outer->depth));
    gState = outer;
    DSDisposePtr(reinterpret_cast<UPtr>(inner));
    return;
  }
  if (inner->depth != 1) OH_WARN("ReleaseGCompile bad nesting ERROR!!");
  ClearKeeping(inner, *inner);
}

#undef OH_SOURCE
