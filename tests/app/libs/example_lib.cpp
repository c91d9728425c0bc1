// An example and device library of the example-finder tests. EXAMPLE_ID
// tells the variants apart: each function stores it through its first
// argument and sets the error word from what its other arguments point
// at, so a test sees which library answered and that the arguments
// arrived unchanged. EXAMPLE_ATTACHES makes the library attach to the
// engine while it is loaded; EXAMPLE_WITHOUT_DESCRIPTION leaves out one
// function.
#include <cstdint>

#define EXPORT extern "C" __attribute__((visibility("default")))

extern "C" void (*gExampleAttach)(void);
extern "C" void (*gExampleDetach)(void);
extern "C" int gExampleLoads[4];
extern "C" int gExampleUnloads[4];

namespace {
// Function numbers, stored with the library's id as id * 10 + number.
enum { kLaunch = 1, kSoftwareName, kExamplesPath, kDescription, kDevices };

void Answer(void *a, void *b, int32_t *error, int function) {
  *static_cast<int32_t *>(a) = EXAMPLE_ID * 10 + function;
  *error = *static_cast<int32_t *>(b);
}

__attribute__((constructor)) void Loaded() {
  ++gExampleLoads[EXAMPLE_ID];
#ifdef EXAMPLE_ATTACHES
  if (gExampleAttach) gExampleAttach();
#endif
}

__attribute__((destructor)) void Unloaded() {
  ++gExampleUnloads[EXAMPLE_ID];
#ifdef EXAMPLE_ATTACHES
  if (gExampleDetach) gExampleDetach();
#endif
}
}  // namespace

EXPORT void LaunchExample(void *a, void *b, int32_t *error) { Answer(a, b, error, kLaunch); }
EXPORT void SoftwareName(void *a, void *b, int32_t *error) { Answer(a, b, error, kSoftwareName); }
EXPORT void ExamplesPath(void *a, void *b, int32_t *error) { Answer(a, b, error, kExamplesPath); }
#ifndef EXAMPLE_WITHOUT_DESCRIPTION
EXPORT void ExampleDescription(void *a, void *b, void *c, int32_t *error) {
  Answer(a, b, error, kDescription);
  *error += *static_cast<int32_t *>(c);
}
#endif
EXPORT void InstalledDevices(void *a, void *b, int32_t *error) { Answer(a, b, error, kDevices); }
