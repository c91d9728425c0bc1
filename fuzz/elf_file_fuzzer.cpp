// Fuzzes the platform's readers of ELF files: the input is written as a
// file and read as a program whose image may have bytes appended (the end
// of its image), and as a module whose own symbol table names code
// addresses; the note segments its program headers name are searched for
// notes. Nothing is loaded. Every input must be read without a crash, a
// sanitizer report, a leak or an allocation beyond the file's size, and
// the answers are checked against an independent reading of the bytes in
// memory: the same end of the image; for each function symbol, a lookup
// of its start names a function that covers it, at the right distance,
// and the first address past every function is named by none; the first
// note of each note segment is found by its own owner and type, with its
// text.
//
// The seeds in corpus/elf_file_fuzzer are small ELF files written by hand:
// a position-independent library and a program, each with a symbol table
// (nested, empty-sized and non-function symbols) and a note segment of
// two notes, one file cut inside its section table, and one whose section
// data is past its end.
#include <elf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/modules/executable_image.h"
#include "platform/modules/module_note.h"
#include "platform/modules/module_symbols.h"

namespace {
constexpr uintptr_t kBase = 0x10000000;  // where the module is taken to be loaded

template <typename T>
bool Get(const std::vector<uint8_t> &file, uint64_t offset, T *out) {
  if (offset + sizeof(T) > file.size()) return false;
  memcpy(out, file.data() + offset, sizeof(T));
  return true;
}

bool IsElf32(const std::vector<uint8_t> &file, Elf32_Ehdr *header) {
  return Get(file, 0, header) && memcmp(header->e_ident, ELFMAG, SELFMAG) == 0 &&
         header->e_ident[EI_CLASS] == ELFCLASS32;
}

// The end of the image by the rules of ExecutableImageEnd; false for no
// image.
bool ExpectedEnd(const std::vector<uint8_t> &file, int64_t *end) {
  Elf32_Ehdr h;
  if (!IsElf32(file, &h)) return false;
  if ((h.e_phnum && h.e_phentsize != sizeof(Elf32_Phdr)) || (h.e_shnum && h.e_shentsize != sizeof(Elf32_Shdr)) ||
      h.e_shnum >= SHN_LORESERVE || (h.e_shnum == 0 && h.e_shoff != 0))
    return false;
  int64_t last = std::max<int64_t>({int64_t(sizeof h), int64_t(h.e_phoff) + 32 * int64_t(h.e_phnum),
                                    int64_t(h.e_shoff) + 40 * int64_t(h.e_shnum)});
  if (last <= int64_t(file.size())) {
    for (uint32_t i = 0; i < h.e_phnum; ++i) {
      Elf32_Phdr p;
      (void)Get(file, h.e_phoff + 32 * uint64_t(i), &p);
      last = std::max(last, int64_t(p.p_offset) + p.p_filesz);
    }
    for (uint32_t i = 0; i < h.e_shnum; ++i) {
      Elf32_Shdr s;
      (void)Get(file, h.e_shoff + 40 * uint64_t(i), &s);
      if (s.sh_type != SHT_NOBITS) last = std::max(last, int64_t(s.sh_offset) + s.sh_size);
    }
  }
  *end = last;
  return true;
}

struct Function {
  uintptr_t start, last;
  std::string name;
};

// The function symbols the module reader is to take: those of the first
// symbol table with a valid names section and entry size, when the table
// and its names lie within the file. start and end are relative to the
// load address for a position-independent module.
std::vector<Function> ExpectedFunctions(const std::vector<uint8_t> &file, bool *relative) {
  std::vector<Function> functions;
  Elf32_Ehdr h;
  *relative = false;
  if (!IsElf32(file, &h) || h.e_shentsize != sizeof(Elf32_Shdr) || h.e_shnum == 0 || h.e_shnum >= 4096 ||
      uint64_t(h.e_shoff) + 40 * uint64_t(h.e_shnum) > file.size())
    return functions;
  *relative = h.e_type == ET_DYN;
  for (uint32_t i = 0; i < h.e_shnum; ++i) {
    Elf32_Shdr table, names;
    (void)Get(file, h.e_shoff + 40 * uint64_t(i), &table);
    if (table.sh_type != SHT_SYMTAB || table.sh_link >= h.e_shnum || table.sh_entsize != sizeof(Elf32_Sym)) continue;
    (void)Get(file, h.e_shoff + 40 * uint64_t(table.sh_link), &names);
    if (uint64_t(table.sh_offset) + table.sh_size > file.size() ||
        uint64_t(names.sh_offset) + names.sh_size > file.size())
      return functions;
    for (uint32_t k = 0; k < table.sh_size / sizeof(Elf32_Sym); ++k) {
      Elf32_Sym symbol;
      (void)Get(file, table.sh_offset + uint64_t(k) * sizeof symbol, &symbol);
      if (ELF32_ST_TYPE(symbol.st_info) != STT_FUNC || symbol.st_value == 0 || symbol.st_name >= names.sh_size)
        continue;
      const char *name = reinterpret_cast<const char *>(file.data() + names.sh_offset + symbol.st_name);
      const size_t length = strnlen(name, names.sh_size - symbol.st_name);
      const uint64_t last = uint64_t(symbol.st_value) + (symbol.st_size ? symbol.st_size : 1) - 1;
      functions.push_back({symbol.st_value, uintptr_t(std::min<uint64_t>(last, UINTPTR_MAX)),
                           platform::Demangled(std::string(name, length).c_str())});
    }
    break;
  }
  return functions;
}

void CheckSymbols(const std::string &name, const std::vector<uint8_t> &file) {
  bool relative = false;
  const std::vector<Function> functions = ExpectedFunctions(file, &relative);
  const platform::ModuleSymbols symbols(name, kBase);
  const uintptr_t shift = relative ? kBase : 0;
  uintptr_t highest = 0;
  for (const Function &f : functions) highest = std::max(highest, f.last);
  for (size_t i = 0; i < functions.size() && i < 16; ++i) {
    const uintptr_t wanted = functions[i].start;
    std::string found;
    uintptr_t offset = 0;
    if (!symbols.Find(wanted + shift, &found, &offset))
      CheckFailed("a function's start is named by none", functions[i].name);
    bool covers = false;
    for (const Function &f : functions)
      covers = covers || (f.start <= wanted && wanted <= f.last && f.name == found && offset == wanted - f.start);
    if (!covers) CheckFailed("a function's start is named by one that does not cover it", found);
  }
  std::string found;
  uintptr_t offset = 0;
  if (!functions.empty() && highest < UINTPTR_MAX && symbols.Find(highest + 1 + shift, &found, &offset))
    CheckFailed("an address past every function is named", found);
}

// The first note of each note segment within the file, by its own owner
// and type.
void CheckNotes(const std::vector<uint8_t> &file) {
  Elf32_Ehdr h;
  if (!IsElf32(file, &h) || h.e_phentsize != sizeof(Elf32_Phdr)) return;
  for (uint32_t i = 0; i < h.e_phnum; ++i) {
    Elf32_Phdr p;
    if (!Get(file, h.e_phoff + 32 * uint64_t(i), &p)) return;
    if (p.p_type != PT_NOTE || uint64_t(p.p_offset) + p.p_filesz > file.size()) continue;
    const uint8_t *segment = file.data() + p.p_offset;
    std::string text;
    (void)platform::NoteText(segment, p.p_filesz, platform::kProductNoteOwner, platform::kProductVersionNoteType,
                             &text);
    uint32_t sizes[3];
    if (p.p_filesz < 12) continue;
    memcpy(sizes, segment, 12);
    const uint64_t nameRoom = (uint64_t(sizes[0]) + 3) & ~uint64_t(3);
    const uint64_t descRoom = (uint64_t(sizes[1]) + 3) & ~uint64_t(3);
    if (sizes[0] == 0 || sizes[0] > 64 || 12 + nameRoom + descRoom > p.p_filesz) continue;
    const char *owner = reinterpret_cast<const char *>(segment + 12);
    if (strnlen(owner, sizes[0]) != sizes[0] - 1) continue;
    const char *desc = reinterpret_cast<const char *>(segment + 12 + nameRoom);
    const std::string expected(desc, strnlen(desc, sizes[1]));
    if (!platform::NoteText(segment, p.p_filesz, owner, sizes[2], &text))
      CheckFailed("a segment's first note is not found", owner);
    if (text != expected) CheckFailed("a note's text differs", text);
  }
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (ScratchFolder().empty()) CheckFailed("no scratch folder", "");
  if (size > 1 << 20) return;
  const std::string name = ScratchFolder() + "/module.so";
  FILE *out = std::fopen(name.c_str(), "wb");
  if (!out) return;
  const bool written = std::fwrite(bytes, 1, size, out) == size;
  if (std::fclose(out) != 0 || !written) return;
  const std::vector<uint8_t> file(bytes, bytes + size);

  int64_t end = -1, length = -1, expected = -1;
  const bool known = platform::ExecutableImageEnd(name.c_str(), &end, &length);
  if (known != ExpectedEnd(file, &expected)) CheckFailed("an image is known or unknown wrongly", "");
  if (known && (end != expected || length != int64_t(size)))
    CheckFailed("the end of the image differs", std::to_string(end) + " " + std::to_string(expected));
  CheckSymbols(name, file);
  CheckNotes(file);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
