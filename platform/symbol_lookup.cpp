#include "platform/symbol_lookup.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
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

// The function symbols of one module file, read from its symbol table
// once and kept for the rest of the run: a stack trace names a dozen
// addresses, mostly in the same few modules, and reading a table means
// reading the whole file's section headers, symbols and names.
//
// The functions are sorted by start address; reach[i] is the highest end
// among functions 0..i, so that the search for the function around an
// address walks back from the nearest start only while an earlier function
// could still cover it (functions nest or overlap only rarely).
class ModuleSymbols {
 public:
  // Reads the file's table; a file that cannot be read gives an empty one,
  // kept all the same so that the file is not read again.
  ModuleSymbols(const std::string &file, uintptr_t base) : file_(file), base_(base) { Read(); }

  bool Is(const std::string &file, uintptr_t base) const { return file_ == file && base_ == base; }

  bool Find(uintptr_t address, std::string *function, uintptr_t *offset) const {
    const uintptr_t wanted = relative_ ? address - base_ : address;
    auto after = std::upper_bound(functions_.begin(), functions_.end(), wanted,
                                  [](uintptr_t a, const Function &f) { return a < f.start; });
    for (size_t i = size_t(after - functions_.begin()); i > 0 && reach_[i - 1] > wanted; --i) {
      const Function &f = functions_[i - 1];
      if (wanted >= f.end) continue;
      *function = Demangled(names_.c_str() + f.name);
      *offset = wanted - f.start;
      return true;
    }
    return false;
  }

 private:
  struct Function {
    uintptr_t start, end;  // end is past the last byte; a size of 0 counts as 1
    size_t name;           // offset of the name in names_
  };

  void Read() {
    const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    Elf32_Ehdr header;
    if (ReadAt(fd, &header, sizeof header, 0) && memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
        header.e_ident[EI_CLASS] == ELFCLASS32 && header.e_shentsize == sizeof(Elf32_Shdr) && header.e_shnum > 0 &&
        header.e_shnum < kMaxSections) {
      relative_ = header.e_type == ET_DYN;
      std::vector<Elf32_Shdr> sections(header.e_shnum);
      if (ReadAt(fd, sections.data(), sections.size() * sizeof(Elf32_Shdr), off_t(header.e_shoff)))
        for (const Elf32_Shdr &table : sections)
          if (table.sh_type == SHT_SYMTAB && table.sh_link < sections.size() && table.sh_entsize == sizeof(Elf32_Sym)) {
            ReadTable(fd, table, sections[table.sh_link]);
            break;
          }
    }
    close(fd);
    std::sort(functions_.begin(), functions_.end(),
              [](const Function &a, const Function &b) { return a.start < b.start; });
    reach_.resize(functions_.size());
    uintptr_t highest = 0;
    for (size_t i = 0; i < functions_.size(); ++i) reach_[i] = highest = std::max(highest, functions_[i].end);
  }

  void ReadTable(int fd, const Elf32_Shdr &table, const Elf32_Shdr &nameSection) {
    if (table.sh_size > kMaxTableBytes || nameSection.sh_size > kMaxTableBytes) return;
    std::vector<Elf32_Sym> symbols(table.sh_size / sizeof(Elf32_Sym));
    std::vector<char> names(nameSection.sh_size + 1, '\0');
    if (!ReadAt(fd, symbols.data(), symbols.size() * sizeof(Elf32_Sym), off_t(table.sh_offset)) ||
        !ReadAt(fd, names.data(), nameSection.sh_size, off_t(nameSection.sh_offset)))
      return;
    for (const Elf32_Sym &symbol : symbols) {
      if (ELF32_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_name >= nameSection.sh_size)
        continue;
      const uintptr_t end = symbol.st_value + (symbol.st_size ? symbol.st_size : 1);
      functions_.push_back({symbol.st_value, end, names_.size()});
      names_.append(names.data() + symbol.st_name);
      names_.push_back('\0');
    }
  }

  // Bounds on what a module file may ask to be read.
  static constexpr int kMaxSections = 4096;
  static constexpr size_t kMaxTableBytes = size_t(64) << 20;

  std::string file_;
  uintptr_t base_;
  bool relative_ = false;
  std::vector<Function> functions_;
  std::vector<uintptr_t> reach_;
  std::string names_;
};

// The function around the address in the module file's symbol table
// (relative to the module's load address for position-independent
// modules); each module's table is read at its first lookup.
bool SearchSymbolTable(const char *file, uintptr_t base, uintptr_t address, std::string *function,
                       uintptr_t *offset) {
  static std::mutex lock;
  static std::vector<std::unique_ptr<ModuleSymbols>> *modules = new std::vector<std::unique_ptr<ModuleSymbols>>;
  std::lock_guard<std::mutex> hold(lock);
  const ModuleSymbols *found = nullptr;
  for (const auto &module : *modules)
    if (module->Is(file, base)) found = module.get();
  if (!found) {
    modules->push_back(std::make_unique<ModuleSymbols>(file, base));
    found = modules->back().get();
  }
  return found->Find(address, function, offset);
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
