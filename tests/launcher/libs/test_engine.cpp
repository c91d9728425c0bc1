// An engine library for the launcher tests, built in several forms: with
// or without the entry point, the routine table and a version note, using
// a name that no library defines, or needing another library (the form
// TEST_ENGINE_DEP is that library).
//
// The entry point prints where it was loaded from, the command line it got
// between brackets, and whether the launcher's exported table holds the
// first 1731 words of this library's own table; it returns 42.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>

#include "platform/modules/module_note.h"

#ifdef TEST_ENGINE_VERSION
ZR_PRODUCT_VERSION_NOTE(gVersionNote, TEST_ENGINE_VERSION);
#endif

#ifdef TEST_ENGINE_TABLE
constexpr int kWords = 1732;

// Each word tells its slot apart: word i is a pattern of i.
struct OwnTable {
  uint32_t words[kWords];
  constexpr OwnTable() : words() {
    for (int i = 0; i < kWords; ++i) words[i] = 0x5A000000u | uint32_t(i * 7 + 3);
  }
};

extern "C" {
// Reached here by its hidden name: the launcher's exported table of the
// same name would take the place of a reference by the public one.
[[gnu::visibility("hidden")]] extern const OwnTable gOwnTable;
constexpr OwnTable gOwnTable;
extern const OwnTable ZRCORETable __attribute__((alias("gOwnTable"), visibility("default")));
}
#endif

#ifdef TEST_ENGINE_UNRESOLVED
extern "C" int zr_test_name_defined_nowhere(void);
#endif
#ifdef TEST_ENGINE_NEEDS_DEP
extern "C" int zr_test_dep_value(void);
#endif
#ifdef TEST_ENGINE_DEP
extern "C" [[gnu::visibility("default")]] int zr_test_dep_value(void) { return 1; }
#endif

#ifdef TEST_ENGINE_ENTRY
extern "C" [[gnu::visibility("default")]] int DLLWinMain(void *, const char *commandLine) {
#ifdef TEST_ENGINE_UNRESOLVED
  if (!commandLine) return zr_test_name_defined_nowhere();
#endif
#ifdef TEST_ENGINE_NEEDS_DEP
  if (!commandLine) return zr_test_dep_value();
#endif
  Dl_info info{};
  dladdr(reinterpret_cast<void *>(&DLLWinMain), &info);
  printf("engine: %s\n", info.dli_fname ? info.dli_fname : "");
  printf("line: [%s]\n", commandLine);
#ifdef TEST_ENGINE_TABLE
  const auto *launcher = static_cast<const uint32_t *>(dlsym(RTLD_DEFAULT, "ZRCORETable"));
  bool same = launcher && launcher != gOwnTable.words;
  for (int i = 0; same && i < 1731; ++i) same = launcher[i] == gOwnTable.words[i];
  printf("table: %s\n", same ? "copied" : "differs");
#endif
  fflush(stdout);
  return 42;
}
#endif
