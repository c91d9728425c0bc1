// Linker names of outside functions split into library and function
// names, and the default library extension.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/engine_setup.h"
#include "zr/ext_func.h"

namespace {
// Builds a length-prefixed string: one count byte, then the characters. The count is a single
// byte, so the text may hold at most 255 characters.
std::string P(const std::string &text) { return std::string(1, char(text.size())) + text; }
std::string Text(const uInt8 *p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

TEST(LinkerNamesTest, TheDefaultExtensionRule) {
  const struct {
    const char *name, *expected;
  } cases[] = {
      {"mylib", "mylib.so"},
      {"mylib.DLL", "mylib.so"},
      {"mylib.so", "mylib.so"},
      {"mylib.framework", "mylib.so"},
      {"mylib.Sl", "mylib.so"},
      {"mylib.shlb", "mylib.so"},
      {"mylib.*", "mylib.so"},
      {"mylib.xyz", "mylib.xyz"},
      {"mylib.s", "mylib.s"},            // shorter than every known extension
      {"my.lib.dll", "my.lib.so"},       // the last '.'
      {"mylib.dllx", "mylib.so"},        // compared over the known extension's length
      {"dir.d/mylib", "dir.d/mylib"},    // the text from the last '.' is no extension
      {"", ".so"},
  };
  for (const auto &c : cases) {
    // Holds the count byte and the longest text a count byte can describe, because the name is
    // extended in place.
    uInt8 name[256];
    const std::string p = P(c.name);
    std::memcpy(name, p.data(), p.size());
    ApplyDefaultLibExt(name);
    EXPECT_EQ(Text(name), c.expected) << c.name;
  }
}

// The limit is 255 characters. 253 plus the three of ".so" would be 256, so that name stays as it
// was. The second name has 254 characters, and replacing ".dll" shortens it to 253.
TEST(LinkerNamesTest, ANameTheExtensionWouldMakeTooLongStays) {
  uInt8 name[256];
  const std::string p = P(std::string(253, 'a'));
  std::memcpy(name, p.data(), p.size());
  ApplyDefaultLibExt(name);
  EXPECT_EQ(name[0], 253);
  std::memcpy(name, P(std::string(250, 'a') + ".dll").data(), 255);
  ApplyDefaultLibExt(name);
  EXPECT_EQ(Text(name), std::string(250, 'a') + ".so");
}

TEST(LinkerNamesTest, ParsingSplitsLibraryFunctionAndFlags) {
  EnsureManagerCore();
  // In "Add0E" the last character gives the answer and the one before it gives late: '0' means 0,
  // while 'x' or a space means 1. With an answer of 0 the library name keeps its own extension, or
  // none.
  const struct {
    const char *linkerName;
    const char *library, *function;
    int32 late, answer;
  } cases[] = {
      {"mylib.dll:Add0E", "mylib.so", "Add", 0, 1},
      {"mylib:Add F", "mylib.so", "Add", 1, 1},
      {"mylib.dll:AddxD", "mylib.dll", "Add", 1, 0},
      {"mylib.dll:AddDx", "mylib.dll", "Add", 0, 0},  // only the last character is a flag
      {"mylib.xyz:Sub:Two0E", "mylib.xyz", "Sub:Two", 0, 1},  // the first ':'
      {"lib:AB", "lib", "", 0, 0},                            // no function name
      {"nocolonE", "nocolonE.so", "", 0, 1},                  // malformed: parsed as far as it goes
      {"", "", "", 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.linkerName);
    uInt8 library[kLinkerNamePartBytes], function[kLinkerNamePartBytes];
    // Neither 0 nor 1, so a call that left the output unwritten would fail the comparison with
    // c.late.
    int32 late = -1;
    EXPECT_EQ(ParseLinkerName(reinterpret_cast<ConstPStr>(P(c.linkerName).data()), library, function, &late),
              c.answer);
    EXPECT_EQ(Text(library), c.library);
    // The zero follows the counted text, so the part can also be read as a C string from its
    // second byte.
    EXPECT_EQ(library[library[0] + 1], 0) << "NUL-terminated";
    EXPECT_EQ(Text(function), c.function);
    EXPECT_EQ(function[function[0] + 1], 0);
    EXPECT_EQ(late, c.late);
  }
}

TEST(LinkerNamesTest, EachOutputMayBeLeftOut) {
  EnsureManagerCore();
  // Kept in a variable because both calls read its bytes.
  const std::string name = P("mylib:Fn0F");
  uInt8 library[kLinkerNamePartBytes];
  EXPECT_EQ(ParseLinkerName(reinterpret_cast<ConstPStr>(name.data()), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ParseLinkerName(reinterpret_cast<ConstPStr>(name.data()), library, nullptr, nullptr), 1);
  EXPECT_EQ(Text(library), "mylib.so");
}
}  // namespace
