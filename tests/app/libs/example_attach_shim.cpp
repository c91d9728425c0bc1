// What the example-finder test libraries share with the test: the test
// loads this library first and fills in how a library attaches to and
// detaches from the engine; the example libraries need it, so they find
// it loaded and count their loads and unloads in it.
#define EXPORT __attribute__((visibility("default")))

extern "C" {
EXPORT void (*gExampleAttach)(void) = nullptr;
EXPORT void (*gExampleDetach)(void) = nullptr;
EXPORT int gExampleLoads[4] = {};
EXPORT int gExampleUnloads[4] = {};
}
