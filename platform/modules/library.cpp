// Shared libraries over dlopen. A failed load is classified by looking at
// the file itself where there is one: missing, not an i386 ELF shared
// object, or present and well-formed (so something it needs is missing,
// or a name it uses is defined nowhere).
#include "platform/modules/library.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstring>

namespace platform {
namespace {
// Whether the file is a 32-bit x86 ELF shared object; false when it cannot
// be read as one. *exists tells a missing file apart.
bool IsLoadableElf(const char *path, bool *exists) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  *exists = fd >= 0;
  if (fd < 0) return false;
  Elf32_Ehdr header{};
  const bool read_all = read(fd, &header, sizeof header) == ssize_t(sizeof header);
  close(fd);
  return read_all && memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 && header.e_ident[EI_CLASS] == ELFCLASS32 &&
         header.e_machine == EM_386 && header.e_type == ET_DYN;
}

LibFailure FromMessage(const char *name, const char *message) {
  if (strstr(message, "undefined symbol")) return LibFailure::kUnresolved;
  if (strstr(message, "wrong ELF class") || strstr(message, "invalid ELF header") ||
      strstr(message, "file too short") || strstr(message, "ELF file"))
    return LibFailure::kWrongFormat;
  if (strstr(message, "cannot open shared object file")) {
    // The library itself, or one it needs?
    const size_t n = strlen(name);
    return strncmp(message, name, n) == 0 && message[n] == ':' ? LibFailure::kMissing : LibFailure::kDependency;
  }
  return LibFailure::kOther;
}
}  // namespace

void *LibOpen(const char *name, LibFailure *failure, char *message, size_t size) {
  *failure = LibFailure::kNone;
  if (size) message[0] = 0;
  void *library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
  if (library) return library;
  const char *text = dlerror();
  if (!text) text = "";
  if (size) {
    strncpy(message, text, size - 1);
    message[size - 1] = 0;
  }
  if (strchr(name, '/')) {
    bool exists = false;
    if (IsLoadableElf(name, &exists))
      *failure = strstr(text, "cannot open shared object file") ? LibFailure::kDependency
                 : strstr(text, "undefined symbol")             ? LibFailure::kUnresolved
                                                                : LibFailure::kOther;
    else
      *failure = exists ? LibFailure::kWrongFormat : LibFailure::kMissing;
  } else {
    *failure = FromMessage(name, text);
  }
  return nullptr;
}

void *LibSymbol(void *library, const char *name) { return dlsym(library, name); }

void *LibIfLoaded(const char *name) { return dlopen(name, RTLD_LAZY | RTLD_NOLOAD); }

bool LibFile(void *library, std::string *name) {
  struct link_map *map = nullptr;
  if (!library || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !map->l_name[0]) return false;
  *name = map->l_name;
  return true;
}

void *LibGlobalSymbol(const char *name) { return dlsym(RTLD_DEFAULT, name); }

int LibClose(void *library) { return dlclose(library) == 0 ? 0 : -1; }
}  // namespace platform
