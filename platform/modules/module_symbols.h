// The function symbols of one module file (a shared object or a program),
// read from the file's own symbol table: names for code addresses that the
// module does not export.
#pragma once

#include <elf.h>

#include <cstdint>
#include <string>
#include <vector>

namespace platform {
// The name as written in source for a C++ symbol name; other names as
// they are.
std::string Demangled(const char *name);

class ModuleSymbols {
 public:
  // Reads the file's table; a file that cannot be read, or whose table
  // does not lie within it, gives an empty table. base is the module's
  // load address, which the addresses of a position-independent module
  // are relative to.
  ModuleSymbols(const std::string &file, uintptr_t base);

  bool Is(const std::string &file, uintptr_t base) const { return file_ == file && base_ == base; }

  // The function holding the address (C++ names demangled) and the
  // distance from its start; false when no function covers it.
  bool Find(uintptr_t address, std::string *function, uintptr_t *offset) const;

 private:
  struct Function {
    uintptr_t start, last;  // the last byte, so that a function may end at the top; a size of 0 counts as 1
    size_t name;           // offset of the name in names_
  };

  void Read();
  void ReadTable(int fd, int64_t fileSize, const Elf32_Shdr &table, const Elf32_Shdr &names);

  std::string file_;
  uintptr_t base_;
  bool relative_ = false;
  // Sorted by start address; reach_[i] is the highest last byte among functions
  // 0..i, so that the search for the function around an address walks
  // back from the nearest start only while an earlier function could
  // still cover it (functions nest or overlap only rarely).
  std::vector<Function> functions_;
  std::vector<uintptr_t> reach_;
  std::string names_;
};
}  // namespace platform
