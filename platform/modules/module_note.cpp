// A note is {u32 name size, u32 descriptor size, u32 type, name, padding to
// 4 bytes, descriptor, padding}; a note segment holds several in a row.
// Every size is checked against what is left of the segment.
#include "platform/modules/module_note.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>

namespace platform {
namespace {

struct Search {
  ElfW(Addr) base;
  const char *owner;
  uint32_t type;
  std::string *text;
  bool found;
};

// n rounded up to a multiple of 4 into *padded; false when that is more
// than room. n is bounded first, so that a size near the top of the range
// cannot wrap round to a small one.
bool PaddedWithin(uint32_t n, size_t room, size_t *padded) {
  if (n > room) return false;
  *padded = (size_t(n) + 3) & ~size_t(3);
  return *padded <= room;
}

int VisitModule(struct dl_phdr_info *info, size_t, void *data) {
  Search *search = static_cast<Search *>(data);
  if (info->dlpi_addr != search->base) return 0;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum && !search->found; ++i) {
    const ElfW(Phdr) &header = info->dlpi_phdr[i];
    if (header.p_type != PT_NOTE) continue;
    search->found = NoteText(reinterpret_cast<const uint8_t *>(info->dlpi_addr + header.p_vaddr), header.p_memsz,
                             search->owner, search->type, search->text);
  }
  return 1;
}

}  // namespace

bool NoteText(const uint8_t *bytes, size_t size, const char *owner, uint32_t type, std::string *text) {
  const size_t ownerSize = strlen(owner) + 1;
  size_t at = 0;
  while (size - at >= 12) {
    uint32_t nameSize, descSize, noteType;
    memcpy(&nameSize, bytes + at, 4);
    memcpy(&descSize, bytes + at + 4, 4);
    memcpy(&noteType, bytes + at + 8, 4);
    at += 12;
    size_t padded = 0;
    if (!PaddedWithin(nameSize, size - at, &padded)) return false;
    const uint8_t *name = bytes + at;
    at += padded;
    if (!PaddedWithin(descSize, size - at, &padded)) return false;
    const uint8_t *desc = bytes + at;
    at += padded;
    if (noteType == type && nameSize == ownerSize && memcmp(name, owner, ownerSize) == 0) {
      const void *end = memchr(desc, '\0', descSize);
      text->assign(reinterpret_cast<const char *>(desc),
                   end ? static_cast<const char *>(end) - reinterpret_cast<const char *>(desc) : descSize);
      return true;
    }
  }
  return false;
}

bool ModuleNoteText(void *library, const char *owner, uint32_t type, std::string *text) {
  struct link_map *map = nullptr;
  if (!library || dlinfo(library, RTLD_DI_LINKMAP, &map) != 0 || !map) return false;
  Search search{map->l_addr, owner, type, text, false};
  dl_iterate_phdr(VisitModule, &search);
  return search.found;
}

}  // namespace platform
