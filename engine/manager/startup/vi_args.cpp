// The arguments kept for the application's VIs: the program name and
// everything after "--" (or every argument when the application file asks
// for all of them). The vector and copies of its strings share one
// pointer block.
#include <cstring>

#include "manager/startup/startup_internal.h"
#include "zr/manager.h"
#include "zr/memory.h"

namespace {
int32 gVIArgCount = 0;
char **gVIArgs = nullptr;

void KeepVector(char **argv, int32 first, int32 count) {
  // Entry 0 is the program name, then argv[first .. first + count - 2].
  size_t textSize = strlen(argv[0]) + 1;
  for (int32 i = 1; i < count; ++i) textSize += strlen(argv[first + i - 1]) + 1;
  UPtr block = DSNewPtr(sizeof(char *) * size_t(count) + textSize);
  if (!block) return;
  char **vector = reinterpret_cast<char **>(block);
  char *text = reinterpret_cast<char *>(block + sizeof(char *) * size_t(count));
  for (int32 i = 0; i < count; ++i) {
    const char *source = i == 0 ? argv[0] : argv[first + i - 1];
    const size_t n = strlen(source) + 1;
    memcpy(text, source, n);
    vector[i] = text;
    text += n;
  }
  gVIArgs = vector;
  gVIArgCount = count;
}
}  // namespace

void MgKeepVIArgs(int32 argc, char **argv) {
  if (argc <= 0 || !argv || gVIArgs) return;
  int32 dashes = -1;
  if (gManager.keepAllArguments) {
    dashes = 0;
  } else {
    for (int32 i = 0; i < argc; ++i)
      if (strcmp(argv[i], "--") == 0) {
        dashes = i;
        break;
      }
  }
  if (dashes < 0)
    KeepVector(argv, 1, 1);
  else
    KeepVector(argv, dashes + 1, argc - dashes);
}

void MgGetVIArgs(int32 *count, char ***vector) {
  if (count) *count = gVIArgCount;
  if (vector) *vector = gVIArgs;
}

void MgDisposeVIArgs(void) {
  if (gVIArgs) DSDisposePtr(reinterpret_cast<UPtr>(gVIArgs));
  gVIArgs = nullptr;
  gVIArgCount = 0;
}
