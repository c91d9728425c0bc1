// The function symbols of a module file, read from its symbol table: a
// small library written field by field, and damaged copies of it whose
// counts, offsets and sizes lie past the file or past 32 bits. A damaged
// table names nothing (or skips the damaged symbol) and never reads
// outside the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/modules/module_symbols.h"
#include "tests/support/child_process.h"

namespace {
constexpr uintptr_t kBase = 0x20000000;

void ModuleSymbolsPut16(std::string *b, size_t at, uint16_t v) { (*b)[at] = char(v), (*b)[at + 1] = char(v >> 8); }
void ModuleSymbolsPut32(std::string *b, size_t at, uint32_t v) { ModuleSymbolsPut16(b, at, uint16_t(v)), ModuleSymbolsPut16(b, at + 2, uint16_t(v >> 16)); }

// Field offsets in the file below.
constexpr size_t kShoff = 32, kShentsize = 46, kShnum = 48;
constexpr size_t kSymtab = 52 + 40, kSymtabOffset = kSymtab + 16, kSymtabSize = kSymtab + 20,
                 kSymtabLink = kSymtab + 24, kSymtabEntsize = kSymtab + 36;
constexpr size_t kFirst = 172 + 16;  // the symbol First

// A position-independent library: the file header; at 52 three sections
// (none, the symbol table of 3 symbols at 172, its names at 220); the
// symbols none, First (0x1000, 16 bytes) and Second (0x1004, 4 bytes, inside
// First); the names "\0First\0Second\0".
std::string Library() {
  std::string b(236, '\0');
  b.replace(0, 4, "\x7f" "ELF");
  b[4] = 1, b[5] = 1, b[6] = 1;                 // 32-bit, little-endian, version 1
  ModuleSymbolsPut16(&b, 16, 3), ModuleSymbolsPut16(&b, 18, 3);           // shared object, i386
  ModuleSymbolsPut32(&b, 20, 1);                             // version
  ModuleSymbolsPut32(&b, kShoff, 52);                        // section table
  ModuleSymbolsPut16(&b, 40, 52);                            // header size
  ModuleSymbolsPut16(&b, kShentsize, 40), ModuleSymbolsPut16(&b, kShnum, 3);
  ModuleSymbolsPut32(&b, kSymtab + 4, 2);                    // SHT_SYMTAB
  ModuleSymbolsPut32(&b, kSymtabOffset, 172), ModuleSymbolsPut32(&b, kSymtabSize, 48), ModuleSymbolsPut32(&b, kSymtabLink, 2);
  ModuleSymbolsPut32(&b, kSymtabEntsize, 16);
  const size_t names = 52 + 80;
  ModuleSymbolsPut32(&b, names + 4, 3);                      // SHT_STRTAB
  ModuleSymbolsPut32(&b, names + 16, 220), ModuleSymbolsPut32(&b, names + 20, 14);
  // name, value, size, info (global function), other, section
  ModuleSymbolsPut32(&b, kFirst, 1), ModuleSymbolsPut32(&b, kFirst + 4, 0x1000), ModuleSymbolsPut32(&b, kFirst + 8, 16), b[kFirst + 12] = 0x12;
  ModuleSymbolsPut16(&b, kFirst + 14, 1);
  const size_t second = kFirst + 16;
  ModuleSymbolsPut32(&b, second, 7), ModuleSymbolsPut32(&b, second + 4, 0x1004), ModuleSymbolsPut32(&b, second + 8, 4), b[second + 12] = 0x12;
  ModuleSymbolsPut16(&b, second + 14, 1);
  b.replace(220, 14, std::string("\0First\0Second\0", 14));
  return b;
}

TEST(ModuleSymbolsTest, NamesFunctionsAndRefusesDamagedTables) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  struct Case {
    const char *what;
    void (*change)(std::string *);
    uintptr_t address;  // relative to the load address
    const char *function;  // "" for none
    uintptr_t offset;
  };
  const Case cases[] = {
      {"the start of a function", [](std::string *) {}, 0x1000, "First", 0},
      {"a function inside another", [](std::string *) {}, 0x1006, "Second", 2},
      {"the outer one after the inner", [](std::string *) {}, 0x100A, "First", 10},
      {"past every function", [](std::string *) {}, 0x1010, "", 0},
      {"a program's addresses are not relative",
       [](std::string *b) { ModuleSymbolsPut16(b, 16, 2); }, 0x1000 - kBase, "First", 0},
      {"cut inside the section table", [](std::string *b) { b->resize(100); }, 0x1000, "", 0},
      {"cut inside the symbol table", [](std::string *b) { b->resize(200); }, 0x1000, "", 0},
      {"cut inside the names", [](std::string *b) { b->resize(225); }, 0x1000, "", 0},
      {"section table past the end", [](std::string *b) { ModuleSymbolsPut32(b, kShoff, 0xFFFFFFF0u); }, 0x1000, "", 0},
      {"more sections than the file holds", [](std::string *b) { ModuleSymbolsPut16(b, kShnum, 4095); }, 0x1000, "", 0},
      {"too many sections", [](std::string *b) { ModuleSymbolsPut16(b, kShnum, 4096); }, 0x1000, "", 0},
      {"another section entry size", [](std::string *b) { ModuleSymbolsPut16(b, kShentsize, 64); }, 0x1000, "", 0},
      {"symbol table past the end", [](std::string *b) { ModuleSymbolsPut32(b, kSymtabOffset, 0xFFFFFFF0u); }, 0x1000, "", 0},
      {"symbol table larger than the file", [](std::string *b) { ModuleSymbolsPut32(b, kSymtabSize, 0x4000000); }, 0x1000, "", 0},
      {"symbol table size at the top", [](std::string *b) { ModuleSymbolsPut32(b, kSymtabSize, 0xFFFFFFF0u); }, 0x1000, "", 0},
      {"names beyond the sections", [](std::string *b) { ModuleSymbolsPut32(b, kSymtabLink, 9); }, 0x1000, "", 0},
      {"another symbol size", [](std::string *b) { ModuleSymbolsPut32(b, kSymtabEntsize, 24); }, 0x1000, "", 0},
      {"a name past the names is skipped", [](std::string *b) { ModuleSymbolsPut32(b, kFirst, 200); }, 0x1006, "Second", 2},
      {"the symbol with it is not named", [](std::string *b) { ModuleSymbolsPut32(b, kFirst, 200); }, 0x100A, "", 0},
      {"a function running past the top ends there",
       [](std::string *b) { ModuleSymbolsPut32(b, kFirst + 4, 0xFFFFFFF0u), ModuleSymbolsPut32(b, kFirst + 8, 0x100); }, 0xFFFFFFF8u, "First", 8},
      {"a function at the top covers the top",
       [](std::string *b) { ModuleSymbolsPut32(b, kFirst + 4, 0xFFFFFFFFu), ModuleSymbolsPut32(b, kFirst + 8, 0x7901FFFF); }, 0xFFFFFFFFu, "First",
       0},
      {"the last byte of a function reaching the top",
       [](std::string *b) { ModuleSymbolsPut32(b, kFirst + 4, 0xFFFFFFF0u), ModuleSymbolsPut32(b, kFirst + 8, 0x10); }, 0xFFFFFFFFu, "First", 15},
      {"no ELF file", [](std::string *b) { (*b)[1] = 'X'; }, 0x1000, "", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = Library();
    c.change(&bytes);
    const std::string path = folder + "/module.so";
    WriteFile(path, bytes);
    const platform::ModuleSymbols symbols(path, kBase);
    std::string function;
    uintptr_t offset = 99;
    const bool found = symbols.Find(kBase + c.address, &function, &offset);
    EXPECT_EQ(found, c.function[0] != 0);
    if (!found) continue;
    EXPECT_EQ(function, c.function);
    EXPECT_EQ(offset, c.offset);
  }
  std::filesystem::remove_all(folder);
}
}  // namespace
