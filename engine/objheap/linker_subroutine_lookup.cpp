// What the loader of subroutine code needs to find a subroutine by name:
// the subroutine already loaded under that name, and the VI file being
// loaded, whose resources hold the subroutines its VI calls.
#include "zr/linker.h"

namespace {
LinkVIFile gCurrentVIFile = {0, nullptr};
}  // namespace

SubrRecord *LinkSubroutineByName(ConstPStr name) {
  const LinkObj *pub = name ? FindLinkObj(name, kLinkSubroutine, nullptr) : nullptr;
  return pub ? static_cast<SubrRecord *>(pub->value) : nullptr;
}

LinkVIFile LinkCurrentVIFile(void) { return gCurrentVIFile; }

LinkVIFile LinkSetCurrentVIFile(LinkVIFile current) {
  const LinkVIFile previous = gCurrentVIFile;
  gCurrentVIFile = current;
  return previous;
}
