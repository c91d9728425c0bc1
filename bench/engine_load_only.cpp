// The reference of the start-up benchmark: loads the engine library beside
// this program the way the launcher does, and returns without calling it.
// What a run of the demo costs beyond this is the engine's own start, run
// and exit.
#include <cstdio>
#include <string>

#include "platform/modules/library.h"

int main(int, char **argv) {
  std::string folder = argv[0];
  const size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? "." : folder.substr(0, slash);
  platform::LibFailure failure = platform::LibFailure::kNone;
  char message[512];
  if (!platform::LibOpen((folder + "/libzrcore.so").c_str(), &failure, message, sizeof message)) {
    fprintf(stderr, "%s: %s\n", argv[0], message);
    return 1;
  }
  return 0;
}
