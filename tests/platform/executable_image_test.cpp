// The end of a program's image: bytes appended behind it do not count,
// and a file cut inside its tables ends before its image does.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/modules/executable_image.h"
#include "tests/support/child_process.h"

namespace {
// A small image: the header, one segment of 200 bytes from 0, the section
// table at 260 (120 bytes) with three sections (the null one, 20 bytes at 380, and
// 1000 bytes at 400 that occupy nothing in the file): it ends at 400.
std::string SmallImage() {
  Elf32_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS32;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_phoff = sizeof header;
  header.e_phentsize = sizeof(Elf32_Phdr);
  header.e_phnum = 1;
  header.e_shoff = 260;
  header.e_shentsize = sizeof(Elf32_Shdr);
  header.e_shnum = 3;
  Elf32_Phdr segment{};
  segment.p_filesz = 200;
  Elf32_Shdr sections[3]{};
  sections[1].sh_type = SHT_PROGBITS;
  sections[1].sh_offset = 380;
  sections[1].sh_size = 20;
  sections[2].sh_type = SHT_NOBITS;
  sections[2].sh_offset = 400;
  sections[2].sh_size = 1000;
  std::string bytes(400, '\0');
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, &segment, sizeof segment);
  std::memcpy(bytes.data() + 260, sections, sizeof sections);
  return bytes;
}

void Put16(std::string *b, size_t at, uint16_t v) { std::memcpy(b->data() + at, &v, 2); }
void Put32(std::string *b, size_t at, uint32_t v) { std::memcpy(b->data() + at, &v, 4); }

// The image with one field changed.
std::string With(void (*put)(std::string *, size_t, uint32_t), size_t at, uint32_t value) {
  std::string bytes = SmallImage();
  put(&bytes, at, value);
  return bytes;
}
void Put16Of32(std::string *b, size_t at, uint32_t v) { Put16(b, at, uint16_t(v)); }

TEST(ExecutableImageTest, EndsAtTheFurthestPartOfTheImage) {
  const std::string folder = MakeTempFolder();
  ASSERT_FALSE(folder.empty());
  const std::string image = SmallImage();
  std::string otherClass = image;
  otherClass[EI_CLASS] = ELFCLASS64;
  struct Case {
    const char *what;
    std::string bytes;
    bool known;
    int64_t end;
  };
  const Case cases[] = {
      {"the image alone", image, true, 400},
      {"with bytes appended", image + std::string(77, 'x'), true, 400},
      {"cut inside its section table", image.substr(0, 350), true, 380},
      {"cut inside its last section", image.substr(0, 390), true, 400},
      {"a 64-bit file", otherClass, false, 0},
      {"no program", std::string(400, 'x'), false, 0},
      {"shorter than a header", image.substr(0, 20), false, 0},
      {"cut inside its header", image.substr(0, 51), false, 0},
      // Counts past the end of the file: the tables end where they say.
      {"segment count past the end", With(Put16Of32, 44, 0xFFFF), true, 52 + 0xFFFF * 32},
      {"section table at the top", With(Put32, 32, 0xFFFFFFFFu), true, 0xFFFFFFFFll + 3 * 40},
      {"section count beyond the direct ones", With(Put16Of32, 48, SHN_LORESERVE), false, 0},
      {"another segment entry size", With(Put16Of32, 42, 33), false, 0},
      {"another section entry size", With(Put16Of32, 46, 41), false, 0},
      {"a section table without sections", With(Put16Of32, 48, 0), false, 0},
      // Offsets and sizes whose sum passes 32 bits.
      {"a segment as large as 32 bits hold", With(Put32, 52 + 16, 0xFFFFFFFFu), true, 0xFFFFFFFFll},
      {"section at the top", [] {
         std::string b = With(Put32, 300 + 16, 0xFFFFFFFFu);
         Put32(&b, 300 + 20, 0xFFFFFFFFu);
         return b;
       }(), true, 0x1FFFFFFFEll},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder + "/image";
    WriteFile(path, c.bytes);
    int64_t end = -1, size = -1;
    ASSERT_EQ(platform::ExecutableImageEnd(path.c_str(), &end, &size), c.known);
    if (!c.known) continue;
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(size, int64_t(c.bytes.size()));
  }
  std::filesystem::remove_all(folder);
}
}  // namespace
