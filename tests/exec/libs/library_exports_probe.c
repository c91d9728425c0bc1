/* Loads a library the way outside code does and looks up names in it, in a
 * process of its own: a test program that forked to do this would inherit
 * the state of its other threads, the loader's lock among it.
 *
 *   library_exports_probe LIBRARY NAME...
 *
 * Exits 0 when every NAME is found, 1 when one is not (printed), 2 when the
 * library does not load (the loader's message printed). */
#include <dlfcn.h>
#include <stdio.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s LIBRARY NAME...\n", argv[0]);
    return 2;
  }
  void *library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "%s\n", dlerror());
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    if (!dlsym(library, argv[i])) {
      fprintf(stderr, "%s: not exported\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
