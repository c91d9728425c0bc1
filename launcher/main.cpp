// The launcher: finds the engine library beside itself, loads it, hands it
// the command line and exits with the engine's result.
#include <climits>
#include <cstdio>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#include "launcher/command_line.h"

namespace {
typedef int (*EntryPoint)(void *instance, const char *commandLine);

std::string OwnFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string text(path);
  const size_t slash = text.rfind('/');
  return slash == std::string::npos ? "." : text.substr(0, slash);
}
}  // namespace

int main(int argc, char **argv) {
  std::string bad;
  const std::optional<std::string> commandLine = JoinCommandLine(argc, argv, &bad);
  if (!commandLine) {
    fprintf(stderr, "%s: the argument %s holds a double quote and cannot be passed to the engine\n", argv[0],
            bad.c_str());
    return 1;
  }
  const std::string library = OwnFolder() + "/libzrcore.so";
  void *engine = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!engine) {
    fprintf(stderr, "%s: cannot load the engine library: %s\n", argv[0], dlerror());
    return 1;
  }
  auto entry = reinterpret_cast<EntryPoint>(dlsym(engine, "DLLWinMain"));
  if (!entry) {
    fprintf(stderr, "%s: the engine library %s has no entry point DLLWinMain\n", argv[0], library.c_str());
    return 1;
  }
  return entry(nullptr, commandLine->c_str());
}
