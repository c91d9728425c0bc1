// The end of an ELF image: the furthest of the file header, the program and
// section header tables, every segment's file bytes and every section that
// has bytes in the file. Counts and offsets come from the file, so each
// table is bounded before it is read and all sums are 64-bit.
#include "platform/modules/executable_image.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files/file.h"

namespace platform {
namespace {
// An ELF header counts at most this many sections directly; a larger
// number is stored elsewhere, which no program of ours needs.
constexpr uint32_t kMostSections = SHN_LORESERVE;

// Reads count table entries of type T at offset, which lie inside the file.
template <typename T>
bool ReadTable(int fd, uint32_t offset, uint32_t count, std::vector<T> *table) {
  table->resize(count);
  return count == 0 || ReadExactlyAt(fd, table->data(), count * sizeof(T), offset);
}

bool ImageEnd(int fd, int64_t size, int64_t *end) {
  Elf32_Ehdr header;
  if (size < int64_t(sizeof header) || !ReadExactlyAt(fd, &header, sizeof header, 0)) return false;
  if (memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS32) return false;
  if ((header.e_phnum && header.e_phentsize != sizeof(Elf32_Phdr)) ||
      (header.e_shnum && header.e_shentsize != sizeof(Elf32_Shdr)) || header.e_shnum >= kMostSections ||
      (header.e_shnum == 0 && header.e_shoff != 0))
    return false;
  const int64_t segmentTable = int64_t(header.e_phoff) + int64_t(header.e_phnum) * int64_t(sizeof(Elf32_Phdr));
  const int64_t sectionTable = int64_t(header.e_shoff) + int64_t(header.e_shnum) * int64_t(sizeof(Elf32_Shdr));
  int64_t last = std::max({int64_t(sizeof header), segmentTable, sectionTable});
  // A file cut inside its tables ends inside the image: that is all there
  // is to know.
  if (last > size) {
    *end = last;
    return true;
  }
  std::vector<Elf32_Phdr> segments;
  std::vector<Elf32_Shdr> sections;
  if (!ReadTable(fd, header.e_phoff, header.e_phnum, &segments) ||
      !ReadTable(fd, header.e_shoff, header.e_shnum, &sections))
    return false;
  for (const Elf32_Phdr &segment : segments) last = std::max(last, int64_t(segment.p_offset) + segment.p_filesz);
  for (const Elf32_Shdr &section : sections)
    if (section.sh_type != SHT_NOBITS) last = std::max(last, int64_t(section.sh_offset) + section.sh_size);
  *end = last;
  return true;
}
}  // namespace

bool ExecutableImageEnd(const char *file, int64_t *end, int64_t *size) {
  const int fd = open(file, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info;
  const bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ImageEnd(fd, int64_t(info.st_size), end);
  if (ok) *size = int64_t(info.st_size);
  close(fd);
  return ok;
}
}  // namespace platform
