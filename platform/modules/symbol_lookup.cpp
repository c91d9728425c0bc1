#include "platform/modules/symbol_lookup.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/modules/module_symbols.h"

namespace platform {
namespace {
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
uintptr_t ListedProgramBase() {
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
// Read once, when the library loads: the address never changes, and a
// stack trace written by a forked child (a death test's) then does not
// list the modules, whose lock another thread of the parent may have held
// at the fork.
const uintptr_t gMainProgramBase = ListedProgramBase();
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
  return base == gMainProgramBase &&
         SearchSymbolTable("/proc/self/exe", base, reinterpret_cast<uintptr_t>(address), function, offset);
}
}  // namespace platform
