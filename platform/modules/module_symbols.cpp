// Every count and offset of the table comes from the file: the section
// table, the symbol table and its names must lie within the file before
// anything is made for them, so a damaged file costs no more memory than
// its own size.
#include "platform/modules/module_symbols.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/files/file.h"

namespace platform {
namespace {
// Bounds on what a module file may ask to be read.
constexpr int kMaxSections = 4096;
constexpr int64_t kMaxTableBytes = int64_t(64) << 20;

// Whether size bytes at offset lie within a file of fileSize bytes.
bool Within(int64_t offset, int64_t size, int64_t fileSize) { return offset + size <= fileSize; }
}  // namespace

std::string Demangled(const char *name) {
  int status = 0;
  char *plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || !plain) return name;
  std::string text(plain);
  free(plain);
  return text;
}

ModuleSymbols::ModuleSymbols(const std::string &file, uintptr_t base) : file_(file), base_(base) { Read(); }

bool ModuleSymbols::Find(uintptr_t address, std::string *function, uintptr_t *offset) const {
  const uintptr_t wanted = relative_ ? address - base_ : address;
  auto after = std::upper_bound(functions_.begin(), functions_.end(), wanted,
                                [](uintptr_t a, const Function &f) { return a < f.start; });
  for (size_t i = size_t(after - functions_.begin()); i > 0 && reach_[i - 1] >= wanted; --i) {
    const Function &f = functions_[i - 1];
    if (wanted > f.last) continue;
    *function = Demangled(names_.c_str() + f.name);
    *offset = wanted - f.start;
    return true;
  }
  return false;
}

void ModuleSymbols::Read() {
  const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  Elf32_Ehdr header;
  if (fstat(fd, &info) == 0 && ReadExactlyAt(fd, &header, sizeof header, 0) &&
      memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS32 &&
      header.e_shentsize == sizeof(Elf32_Shdr) && header.e_shnum > 0 && header.e_shnum < kMaxSections &&
      Within(header.e_shoff, int64_t(header.e_shnum) * int64_t(sizeof(Elf32_Shdr)), info.st_size)) {
    relative_ = header.e_type == ET_DYN;
    std::vector<Elf32_Shdr> sections(header.e_shnum);
    if (ReadExactlyAt(fd, sections.data(), sections.size() * sizeof(Elf32_Shdr), header.e_shoff))
      for (const Elf32_Shdr &table : sections)
        if (table.sh_type == SHT_SYMTAB && table.sh_link < sections.size() && table.sh_entsize == sizeof(Elf32_Sym)) {
          ReadTable(fd, info.st_size, table, sections[table.sh_link]);
          break;
        }
  }
  close(fd);
  std::sort(functions_.begin(), functions_.end(),
            [](const Function &a, const Function &b) { return a.start < b.start; });
  reach_.resize(functions_.size());
  uintptr_t highest = 0;
  for (size_t i = 0; i < functions_.size(); ++i) reach_[i] = highest = std::max(highest, functions_[i].last);
}

void ModuleSymbols::ReadTable(int fd, int64_t fileSize, const Elf32_Shdr &table, const Elf32_Shdr &nameSection) {
  if (table.sh_size > kMaxTableBytes || nameSection.sh_size > kMaxTableBytes ||
      !Within(table.sh_offset, table.sh_size, fileSize) ||
      !Within(nameSection.sh_offset, nameSection.sh_size, fileSize))
    return;
  std::vector<Elf32_Sym> symbols(table.sh_size / sizeof(Elf32_Sym));
  std::vector<char> names(nameSection.sh_size + 1, '\0');
  if (!ReadExactlyAt(fd, symbols.data(), symbols.size() * sizeof(Elf32_Sym), table.sh_offset) ||
      !ReadExactlyAt(fd, names.data(), nameSection.sh_size, nameSection.sh_offset))
    return;
  for (const Elf32_Sym &symbol : symbols) {
    if (ELF32_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_name >= nameSection.sh_size)
      continue;
    // A function that would run past the top of the address space ends there.
    const uintptr_t size = symbol.st_size ? symbol.st_size : 1;
    const uintptr_t last = size - 1 > UINTPTR_MAX - symbol.st_value ? UINTPTR_MAX : symbol.st_value + (size - 1);
    functions_.push_back({symbol.st_value, last, names_.size()});
    names_.append(names.data() + symbol.st_name);
    names_.push_back('\0');
  }
}
}  // namespace platform
