// Names for code addresses: functions that a library keeps out of its
// exports are named from the library file's own symbol table, which is
// read once per library and kept.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/modules/symbol_lookup.h"
#include "tests/support/child_process.h"

namespace {
// The library's table of two functions it does not export.
struct OrdinalTable {
  uint32_t count;
  void *entries[2];
};

TEST(SymbolLookupTest, UnexportedFunctionsAreNamedFromTheTableReadAtTheFirstLookup) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  // A copy of its own, so that the test can remove the file while the
  // library stays loaded.
  const std::string copy = folder + "/libsymbols_copy.so";
  std::filesystem::copy_file(std::string(ZR_TEST_LIB_DIR) + "/libextcode_test_lib.so", copy);
  void *library = dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  const auto *table = static_cast<const OrdinalTable *>(dlsym(library, "ZROrdinalTable"));
  ASSERT_NE(table, nullptr);

  std::string module, function;
  uintptr_t base = 0, offset = 99;
  ASSERT_TRUE(platform::ModuleOfAddress(table->entries[0], &module, &base));
  EXPECT_EQ(module, "libsymbols_copy.so");
  ASSERT_TRUE(platform::FunctionOfAddress(table->entries[0], &function, &offset));
  EXPECT_EQ(function, "(anonymous namespace)::First()");
  EXPECT_EQ(offset, 0u);

  // With the file gone only the table read before can name the other one.
  ASSERT_EQ(unlink(copy.c_str()), 0);
  ASSERT_TRUE(platform::FunctionOfAddress(static_cast<const char *>(table->entries[1]) + 1, &function, &offset));
  EXPECT_EQ(function, "(anonymous namespace)::Second()");
  EXPECT_EQ(offset, 1u);
  dlclose(library);
  std::filesystem::remove_all(folder);
}
}  // namespace
