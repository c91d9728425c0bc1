#include "platform/symbol_lookup.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {
namespace {
bool ReadAt(int fd, void *buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = pread(fd, static_cast<char *>(buffer) + done, size - done, offset + off_t(done));
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

std::string Demangled(const char *name) {
  int status = 0;
  char *plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status != 0 || !plain) return name;
  std::string text(plain);
  free(plain);
  return text;
}

// Searches the module file's symbol table for the function covering the
// address (relative to the module's load address for position-independent
// modules).
bool SearchSymbolTable(const char *file, uintptr_t base, uintptr_t address, std::string *function,
                       uintptr_t *offset) {
  const int fd = open(file, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool found = false;
  Elf32_Ehdr header;
  if (ReadAt(fd, &header, sizeof header, 0) && memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
      header.e_ident[EI_CLASS] == ELFCLASS32 && header.e_shentsize == sizeof(Elf32_Shdr) && header.e_shnum > 0 &&
      header.e_shnum < 4096) {
    std::vector<Elf32_Shdr> sections(header.e_shnum);
    if (ReadAt(fd, sections.data(), sections.size() * sizeof(Elf32_Shdr), off_t(header.e_shoff))) {
      const uintptr_t wanted = header.e_type == ET_DYN ? address - base : address;
      for (const Elf32_Shdr &table : sections) {
        if (found || table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size() ||
            table.sh_entsize != sizeof(Elf32_Sym))
          continue;
        const Elf32_Shdr &names = sections[table.sh_link];
        const size_t count = table.sh_size / sizeof(Elf32_Sym);
        std::vector<Elf32_Sym> symbols(count);
        if (!ReadAt(fd, symbols.data(), count * sizeof(Elf32_Sym), off_t(table.sh_offset))) continue;
        for (const Elf32_Sym &symbol : symbols) {
          if (ELF32_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0) continue;
          if (wanted < symbol.st_value || wanted >= symbol.st_value + (symbol.st_size ? symbol.st_size : 1)) continue;
          if (symbol.st_name >= names.sh_size) break;
          char name[512];
          const size_t room = std::min<size_t>(sizeof name - 1, names.sh_size - symbol.st_name);
          if (!ReadAt(fd, name, room, off_t(names.sh_offset + symbol.st_name))) break;
          name[room] = '\0';
          *function = Demangled(name);
          *offset = wanted - symbol.st_value;
          found = true;
          break;
        }
      }
    }
  }
  close(fd);
  return found;
}
// The load address of the program (the first module the loader lists).
uintptr_t MainProgramBase() {
  uintptr_t base = 0;
  dl_iterate_phdr(
      [](dl_phdr_info *info, size_t, void *data) {
        const ElfW(Phdr) *first = nullptr;
        for (int i = 0; i < info->dlpi_phnum && !first; ++i)
          if (info->dlpi_phdr[i].p_type == PT_LOAD) first = &info->dlpi_phdr[i];
        *static_cast<uintptr_t *>(data) = info->dlpi_addr + (first ? first->p_vaddr - first->p_offset : 0);
        return 1;
      },
      &base);
  return base;
}
}  // namespace

int StackReturnAddresses(void **frames, int room) { return room > 0 ? backtrace(frames, room) : 0; }

bool ModuleOfAddress(const void *address, std::string *module, uintptr_t *base) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  const char *slash = strrchr(info.dli_fname, '/');
  *module = slash ? slash + 1 : info.dli_fname;
  *base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  return true;
}

bool FunctionOfAddress(const void *address, std::string *function, uintptr_t *offset) {
  Dl_info info{};
  if (!dladdr(address, &info)) return false;
  if (info.dli_sname && info.dli_saddr) {
    *function = Demangled(info.dli_sname);
    *offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(info.dli_saddr);
    return true;
  }
  const uintptr_t base = reinterpret_cast<uintptr_t>(info.dli_fbase);
  if (info.dli_fname && info.dli_fname[0] &&
      SearchSymbolTable(info.dli_fname, base, reinterpret_cast<uintptr_t>(address), function, offset))
    return true;
  // The program itself may be named relative to a folder left since.
  return base == MainProgramBase() &&
         SearchSymbolTable("/proc/self/exe", base, reinterpret_cast<uintptr_t>(address), function, offset);
}
}  // namespace platform
