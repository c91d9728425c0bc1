// Outside libraries: loading by name and path, binding by name, by '_name'
// and by ordinal, the classified load failures, and code resources of
// both forms, with a hostile table of malformed images.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/extcode/extcode_internal.h"
#include "tests/support/engine_setup.h"
#include "tests/support/leak_check.h"
#include "tests/support/page_access.h"
#include "zr/extcode.h"
#include "zr/memory.h"

namespace {
// ZR_TEST_LIB_DIR must be defined by the build as a string literal; the result follows the usual
// lib<name>.so naming.
std::string Lib(const char *name) { return std::string(ZR_TEST_LIB_DIR) + "/lib" + name + ".so"; }

// TMPDIR is used only when it is an absolute path, otherwise /tmp. The process number in the name
// keeps test programs running at the same time from overwriting each other's files.
std::string Scratch(const char *name) {
  const char *base = getenv("TMPDIR");
  return std::string(base && base[0] == '/' ? base : "/tmp") + "/zrext-" + std::to_string(getpid()) + "-" + name;
}

// A relocatable image: a 32-byte image header, then a 52-byte code header,
// code that returns the relocated address of a data word, and the word.
// With a jump, the image starts with a near jump by that distance (from
// the end of the jump's 5 bytes).
struct ImageBuilder {
  // The defaults describe a valid image of 96 bytes: two 16-byte paragraphs of header, which leave
  // 64 bytes of image, with the single relocation stored at 26, inside the header.
  uInt16 lastPage = 96, pages = 1, relocations = 1, headerParagraphs = 2, extra = 0, table = 26;
  // These offsets count from the image, not from the file. Entry 52 is the first byte after the
  // code header, and the relocation at 53 is the operand of the mov placed there. The high bit
  // marks a 32-bit relocation; without it the entry is a 16-bit one.
  uInt32 entry = 52, version = 3, relocation = 0x80000000u | 53;
  bool jumps = false;
  uInt32 jump = 0;
  std::vector<uInt8> Build() const {
    std::vector<uInt8> b(96, 0);
    // Header fields are little-endian, low byte first, whatever the machine that runs the test.
    auto put16 = [&](size_t at, uInt16 v) { b[at] = uInt8(v), b[at + 1] = uInt8(v >> 8); };
    auto put32 = [&](size_t at, uInt32 v) { put16(at, uInt16(v)), put16(at + 2, uInt16(v >> 16)); };
    put16(0, 0x514D);
    put16(2, lastPage);
    put16(4, pages);
    put16(6, relocations);
    put16(8, headerParagraphs);
    put16(10, extra);
    put32(20, entry);
    put16(24, table);
    put32(26, relocation);
    // From here on, offsets through image count from byte 32 of the buffer, while put16 and put32
    // still count from byte 0.
    uInt8 *image = b.data() + 32;
    image[8] = 'D', image[9] = 'R', image[10] = 'V', image[11] = 'R';
    // The version is stored high byte first, unlike the header fields above.
    image[12] = uInt8(version >> 24), image[13] = uInt8(version >> 16), image[14] = uInt8(version >> 8),
    image[15] = uInt8(version);
    // The operand holds 60 as if the image were loaded at address 0. The relocation has to add the
    // real load address, so an image left unrelocated would return plain 60.
    const uInt8 code[] = {0xB8, 60, 0, 0, 0, 0xC3};  // mov eax, image + 60; ret
    memcpy(image + 52, code, sizeof code);
    // The distance goes to buffer offset 33, which is image offset 1, right behind the jump's
    // opcode byte.
    if (jumps) image[0] = 0xE9, put32(33, jump);
    return b;
  }
};

// The mappings of loaded code images the process has.
int CodeMappings() {
  // Each line of the maps file is one mapping, so an image with several protections can count more
  // than once. The number is useful only for comparing before and after.
  std::ifstream maps("/proc/self/maps");
  int n = 0;
  for (std::string line; std::getline(maps, line);) n += line.find("zrcode") != std::string::npos;
  return n;
}

// The caller owns the handle and releases it with DSDisposeHandle.
UHandle ToHandle(const std::vector<uInt8> &bytes) {
  UHandle h = DSNewHandle(bytes.size());
  memcpy(*h, bytes.data(), bytes.size());
  return h;
}

}  // namespace

class ExtCodeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
};

TEST_F(ExtCodeTest, BindsByNameUnderscoreAndOrdinal) {
  // Only the address of this variable matters: it is compared with the pointer that the library
  // reports back.
  int table = 0;
  ExtCodeSetRoutineTable(&table);
  ExtLibModule module = nullptr;
  ASSERT_EQ(LoadExternalLib(Lib("extcode_test_lib").c_str(), &module, nullptr), 0);
  ASSERT_NE(module, nullptr);
  typedef int (*Add)(int, int);
  typedef int (*Plain)(void);
  void *f = nullptr;
  ASSERT_EQ(LoadExternalFunc("ExtAdd", &module, &f), 0);
  EXPECT_EQ(reinterpret_cast<Add>(f)(2, 3), 5);
  ASSERT_EQ(LoadExternalFunc("ExtUnder", &module, &f), 0);  // found as _ExtUnder
  EXPECT_EQ(reinterpret_cast<Plain>(f)(), 7);
  ASSERT_EQ(LoadExternalFunc("2", &module, &f), 0);
  EXPECT_EQ(reinterpret_cast<Plain>(f)(), 102);
  // f still holds the function bound for "2", so the null check below proves that a failed binding
  // clears the output.
  EXPECT_EQ(LoadExternalFunc("3", &module, &f), kExtErrNoFunction);
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(LoadExternalFunc("NoSuchFunction", &module, &f), kExtErrNoFunction);
  ExtLibModule none = nullptr;
  EXPECT_EQ(LoadExternalFunc("ExtAdd", &none, &f), kExtErrNoFunction);
  // Binding handed the library the routine table; loading called its
  // module hook once.
  ASSERT_EQ(LoadExternalFunc("ExtPatchedTable", &module, &f), 0);
  int patches = 0;
  // At least one patch is enough here, but the module hook below must have run exactly once in
  // spite of the several bindings.
  EXPECT_EQ(reinterpret_cast<void *(*)(int *)>(f)(&patches), &table);
  EXPECT_GE(patches, 1);
  ASSERT_EQ(LoadExternalFunc("ExtModuleCalls", &module, &f), 0);
  EXPECT_EQ(reinterpret_cast<Plain>(f)(), 1);
  UnloadExternalLib(module);
  UnloadExternalLib(nullptr);  // does nothing
  // The table is a local variable, so the engine must let go of its address before the test
  // returns.
  ExtCodeSetRoutineTable(nullptr);
}

TEST_F(ExtCodeTest, LoadFailuresAreClassified) {
  const std::string wrong = Scratch("wrong.so");
  {
    // A 64-bit ELF header.
    std::ofstream out(wrong, std::ios::binary);
    std::string header(64, '\0');
    // The literal is split because E is a hexadecimal digit and would otherwise be read as part of
    // the \x7f escape.
    header.replace(0, 4, "\x7f" "ELF");
    // By the ELF standard, byte 4 gives the 64-bit class, byte 5 little-endian data, byte 16 a
    // shared object and byte 18 the x86-64 machine.
    header[4] = 2;
    header[5] = 1;
    header[16] = 3;
    header[18] = 62;
    // The stream closes at the end of this block, which puts the bytes in the file before the
    // loader opens it.
    out << header;
  }
  struct Case {
    std::string name;
    MgErr err;
  } cases[] = {
      {Scratch("missing.so"), kErrNotFound},
      {"libzr-no-such-library.so", kErrNotFound},
      {wrong, kExtErrWrongFormat},
      {Lib("extcode_needs_dep_lib"), kExtErrNotLoadable},
      {"Zorrel", kErrNotSupported},  // no engine library in this test program
  };
  for (const Case &c : cases) {
    // Both outputs start with values that are not empty, so the checks below show that a failed
    // load resets them.
    ExtLibModule module = reinterpret_cast<ExtLibModule>(1);
    uInt8 text[256] = {5};
    EXPECT_EQ(LoadExternalLib(c.name.c_str(), &module, text), c.err) << c.name;
    EXPECT_EQ(module, nullptr) << c.name;
    EXPECT_EQ(text[0], 0) << c.name;
  }
  unlink(wrong.c_str());
}

TEST_F(ExtCodeTest, ImageIsRelocatedAndNeverWritableAndExecutable) {
  UHandle code = ToHandle(ImageBuilder().Build());
  ExtCodeHeader *header = nullptr;
  int table = 0;
  ASSERT_EQ(PrepExternalCode(code, &header, nullptr, &table), 0);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->routineTable, &table);
  EXPECT_EQ(header->module, nullptr);
  EXPECT_EQ(header->word0, 0u);
  const auto *entry = static_cast<const uInt8 *>(header->entryAddress);
  // The builder's default entry is 52, so stepping back by 52 gives the start of the loaded image.
  const uInt8 *base = entry - 52;
  typedef uintptr_t (*Entry)(void);
  EXPECT_EQ(reinterpret_cast<Entry>(header->entryAddress)(), uintptr_t(base + 60));
  // Both flags start with the opposite of what the code page must show, so an output left unset
  // fails the test.
  bool w = true, x = false;
  ASSERT_TRUE(PageAccess(entry, &w, &x));
  EXPECT_TRUE(x);
  EXPECT_FALSE(w);
  // Protection applies to whole pages, so the writable header and the executable code have to lie
  // on different pages.
  ASSERT_TRUE(PageAccess(header, &w, &x));
  EXPECT_TRUE(w);
  EXPECT_FALSE(x);
  UnloadExternalCode(header);
  DSDisposeHandle(code);
}

// Each malformed image is refused with its code and gives no header; the
// memory of those refused after loading is released, and nothing of the
// zones is left behind.
TEST_F(ExtCodeTest, MalformedImagesAreRefused) {
  // Each change breaks an otherwise valid image with 64 bytes behind its header. A 32-bit
  // relocation at 62 would end at 66 and a 16-bit one at 63 would end at 65, both past the end.
  // With lastPage 70 only 70 - 32 = 38 bytes remain, fewer than the 52 of a code header. The jump
  // by 0xFFFFFFF0 is -16 when signed and lands at 5 - 16 = -11, before the image. The highest
  // version must compare as unsigned, since as -1 it would look too old.
  struct Case {
    const char *what;
    void (*change)(ImageBuilder *);
    MgErr err;
  } cases[] = {
      {"relocation past the end", [](ImageBuilder *b) { b->relocation = 0x80000000u | 62; }, kErrBadData},
      {"16-bit relocation past the end", [](ImageBuilder *b) { b->relocation = 63; }, kErrBadData},
      {"relocation at the highest offset", [](ImageBuilder *b) { b->relocation = 0xFFFFFFFFu; }, kErrBadData},
      {"16-bit relocation at the highest offset", [](ImageBuilder *b) { b->relocation = 0x7FFFFFFFu; }, kErrBadData},
      {"no pages", [](ImageBuilder *b) { b->pages = 0; }, kErrBadData},
      {"more pages than bytes", [](ImageBuilder *b) { b->pages = 3; }, kErrBadData},
      {"the most pages", [](ImageBuilder *b) { b->pages = 0xFFFF; }, kErrBadData},
      {"last page larger than a page", [](ImageBuilder *b) { b->lastPage = 600; }, kErrBadData},
      {"header larger than the image", [](ImageBuilder *b) { b->headerParagraphs = 7; }, kErrBadData},
      {"header smaller than its own fields", [](ImageBuilder *b) { b->headerParagraphs = 1; }, kErrBadData},
      {"relocation table outside", [](ImageBuilder *b) { b->relocations = 100; }, kErrBadData},
      {"the most relocations", [](ImageBuilder *b) { b->relocations = 0xFFFF; }, kErrBadData},
      {"relocation table at the highest offset", [](ImageBuilder *b) { b->table = 0xFFFF; }, kErrBadData},
      {"entry outside", [](ImageBuilder *b) { b->entry = 64; }, kErrBadData},
      {"entry at the highest offset", [](ImageBuilder *b) { b->entry = 0xFFFFFFFFu; }, kErrBadData},
      {"no jump at the start", [](ImageBuilder *b) { b->entry = 0; }, kErrBadData},
      {"jump past the end", [](ImageBuilder *b) { b->entry = 0, b->jumps = true, b->jump = 0x7FFFFFF0u; },
       kErrBadData},
      {"jump wrapping round", [](ImageBuilder *b) { b->entry = 0, b->jumps = true, b->jump = 0xFFFFFFF0u; },
       kErrBadData},
      {"too little for a header", [](ImageBuilder *b) { b->lastPage = 70; }, kExtErrNoHeader},
      {"version 1", [](ImageBuilder *b) { b->version = 1; }, kExtErrTooOld},
      {"version 5", [](ImageBuilder *b) { b->version = 5; }, kExtErrTooNew},
      {"the highest version", [](ImageBuilder *b) { b->version = 0xFFFFFFFFu; }, kExtErrTooNew},
  };
  const int mappings = CodeMappings();
  for (const Case &c : cases) {
    ImageBuilder b;
    c.change(&b);
    // The bytes are built outside the leak check, so that it sees just the handle and what the
    // loader allocates.
    const std::vector<uInt8> bytes = b.Build();
    ExpectNoLeak(c.what, [&] {
      UHandle code = ToHandle(bytes);
      // A header that is not null at the start proves that the refusal sets it to null.
      ExtCodeHeader *header = reinterpret_cast<ExtCodeHeader *>(1);
      EXPECT_EQ(PrepExternalCode(code, &header, nullptr, nullptr), c.err) << c.what;
      EXPECT_EQ(header, nullptr) << c.what;
      DSDisposeHandle(code);
    });
  }
  // A truncated resource, down to nothing.
  const std::vector<uInt8> bytes = ImageBuilder().Build();
  // Length 25 cuts the header's table field at 24 in half, 60 holds the whole header but only part
  // of the image, and the last is one byte short of the 96 declared.
  for (size_t n : {size_t(0), size_t(1), size_t(2), size_t(20), size_t(25), size_t(60), bytes.size() - 1}) {
    ExtImage image;
    EXPECT_EQ(ExtLoadImage(bytes.data(), n, nullptr, &image), kErrBadData) << n;
  }
  // The count covers both loops, so an image mapped before it was refused must have been unmapped
  // again.
  EXPECT_EQ(CodeMappings(), mappings);
}

TEST_F(ExtCodeTest, ImageEntryThroughAJump) {
  ImageBuilder b;
  b.entry = 0;
  b.jumps = true;
  // The distance is 47: the jump ends at offset 5, and 5 + 47 = 52.
  b.jump = 52 - 5;  // from the end of the jump to offset 52
  UHandle code = ToHandle(b.Build());
  ExtCodeHeader *header = nullptr;
  ASSERT_EQ(PrepExternalCode(code, &header, nullptr, nullptr), 0);
  const auto *entry = static_cast<const uInt8 *>(header->entryAddress);
  // The entry address is the jump's target and not the start of the image, which is why 52 is
  // taken off before 60 is added.
  EXPECT_EQ(reinterpret_cast<uintptr_t (*)(void)>(header->entryAddress)(), uintptr_t(entry - 52 + 60));
  EXPECT_EQ(header->word0, 0u);  // the jump is cleared
  UnloadExternalCode(header);
  DSDisposeHandle(code);
}

TEST_F(ExtCodeTest, LibraryResourceRunsFromATemporaryFile) {
  std::ifstream in(Lib("extcode_test_lib"), std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  const std::string s = content.str();
  UHandle code = ToHandle(std::vector<uInt8>(s.begin(), s.end()));
  ExtCodeHeader *header = nullptr;
  int table = 0;
  ASSERT_EQ(PrepExternalCode(code, &header, nullptr, &table), 0);
  ASSERT_NE(header, nullptr);
  // A library resource has a module, while the relocated image above leaves this field null.
  EXPECT_NE(header->module, nullptr);
  // For a library the entry address is the header itself; for an image it points at the code
  // behind the header.
  EXPECT_EQ(header->entryAddress, header);
  EXPECT_EQ(header->routineTable, &table);
  // These are the bytes D, R, V, R that ImageBuilder writes at image offset 8, read as a
  // little-endian number.
  EXPECT_EQ(header->kind, 0x52565244u);
  UnloadExternalCode(header);
  DSDisposeHandle(code);
  // Not a library at all, and not an image either.
  code = ToHandle(std::vector<uInt8>(100, 0x42));
  // Bytes with neither the ELF nor the image signature give kExtErrNoHeader, while a truncated
  // image gives kErrBadData.
  EXPECT_EQ(PrepExternalCode(code, &header, nullptr, nullptr), kExtErrNoHeader);
  DSDisposeHandle(code);
}
