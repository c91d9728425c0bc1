// Fuzzes the preparing of code resources ('ZRSB'): the input is the
// resource's bytes in a handle, prepared as the engine prepares it and
// then unloaded. None of the code is ever run. A relocatable image ("MQ")
// is also loaded alone, where its load address is known, and when accepted
// it is checked against an independent reading of its header: the memory
// must hold the image that follows the header with every relocation
// applied, seen alike through the writable and the executable view, and
// the code header filled in. A refused image must answer one of the codes
// of damaged code (2, 23, 74, 76, 86) and give no header; preparing must
// answer as loading does, unless a relocation falls on the version or on
// the entry jump, whose outcome then depends on the load address. Any
// other input is the library form and is written to a temporary file:
// only inputs that cannot be a shared library (no ELF magic) are
// prepared, since loading a library runs its code; they must be refused
// with 23 and leave no file behind. Every input must end without a crash,
// a sanitizer report or a leak.
//
// The seeds in corpus/code_resource_fuzzer are images written by hand:
// each version, an entry through a jump (one moved by a relocation),
// 16- and 32-bit relocations, relocations in the extra memory, full and
// partial last pages, the refused versions, and a resource that is no
// image.
#include <dirent.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "files/extcode/extcode_internal.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "fuzz/support/scratch_folder.h"
#include "zr/errors.h"
#include "zr/extcode.h"
#include "zr/files.h"
#include "zr/memory.h"
#include "zr/thread.h"

namespace {
int gRoutineTable;  // stands for the engine's routine table

// The engine's temporary folder, inside the scratch folder.
const std::string *TempFolder() {
  static const std::string *folder = []() -> const std::string * {
    if (ScratchFolder().empty() || setenv("TMPDIR", ScratchFolder().c_str(), 1) != 0) return nullptr;
    if (MemInit() != kErrNone) return nullptr;
    ThInit();
    if (FMgrInit() != kErrNone) return nullptr;
    PathHolder path;
    char text[4096];
    if (FGetTempDir(path.out()) || FPathToNativeText(path.get(), text, sizeof text, 0)) return nullptr;
    return new std::string(text);
  }();
  return folder;
}

size_t EntriesIn(const std::string &folder) {
  size_t n = 0;
  if (DIR *d = opendir(folder.c_str())) {
    while (const dirent *e = readdir(d))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) ++n;
    closedir(d);
  }
  return n;
}

uint32_t Le16(const uint8_t *p) { return uint32_t(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t *p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be32(const uint8_t *p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// What an accepted image must look like, read from the resource bytes.
struct Expected {
  uint32_t entry;               // offset of the entry point in the image
  std::vector<uint8_t> memory;  // the image memory over the image and the code header
  // The bytes beyond those that relocations changed (the rest of the extra
  // memory, possibly hundreds of megabytes, stays 0).
  std::map<uint32_t, uint8_t> beyond;
};

// The image memory of an accepted image loaded at base, or false when the
// image cannot be accepted.
bool ExpectImage(const uint8_t *bytes, size_t size, uint32_t base, Expected *out) {
  if (size < 26) return false;
  const uint32_t lastPage = Le16(bytes + 2), pages = Le16(bytes + 4), relocations = Le16(bytes + 6);
  const uint32_t headerBytes = Le16(bytes + 8) * 16, extra = Le16(bytes + 10) * 4096, table = Le16(bytes + 24);
  if (pages == 0 || lastPage >= 512) return false;
  const uint32_t imageBytes = lastPage ? (pages - 1) * 512 + lastPage : pages * 512;
  if (imageBytes > size || headerBytes < 26 || headerBytes > imageBytes || table + 4 * relocations > size)
    return false;
  const uint32_t loaded = imageBytes - headerBytes, memorySize = loaded + extra;
  if (memorySize < 52) return false;
  std::vector<uint8_t> &m = out->memory;
  m.assign(bytes + headerBytes, bytes + imageBytes);
  m.resize(std::max<size_t>(m.size(), 52));
  auto at = [&](uint32_t offset) -> uint8_t & { return offset < m.size() ? m[offset] : out->beyond[offset]; };
  out->beyond.clear();
  for (uint32_t i = 0; i < relocations; ++i) {
    const uint32_t entry = Le32(bytes + table + 4 * i), offset = entry & 0x7FFFFFFF, width = entry >> 31 ? 4 : 2;
    if (uint64_t(offset) + width > memorySize) return false;
    uint32_t word = 0;
    for (uint32_t k = 0; k < width; ++k) word |= uint32_t(at(offset + k)) << 8 * k;
    word += base;
    for (uint32_t k = 0; k < width; ++k) at(offset + k) = uint8_t(word >> 8 * k);
  }
  const uint32_t version = Be32(&m[12]);
  if (version < 2 || version > 4) return false;
  out->entry = Le32(bytes + 20);
  if (version <= 3 && out->entry == 0) {
    if (m[0] != 0xE9) return false;
    out->entry = 5 + Le32(&m[1]);
  }
  if (out->entry >= loaded) return false;
  auto put = [&](size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) m[at + size_t(k)] = uint8_t(v >> 8 * k);
  };
  if (version <= 3) put(0, 0), put(4, 0);
  put(24, 0), put(28, 0), put(32, 0);
  put(36, uint32_t(uintptr_t(&gRoutineTable)));
  put(40, base + out->entry);
  return true;
}

// Whether a relocation falls on the version word or on a jump's distance:
// the answer then depends on where the image is loaded.
bool DependsOnAddress(const uint8_t *bytes, size_t size) {
  const uint32_t relocations = Le16(bytes + 6), table = Le16(bytes + 24);
  for (uint32_t i = 0; i < relocations && table + 4 * i + 4 <= size; ++i) {
    const uint32_t entry = Le32(bytes + table + 4 * i), offset = entry & 0x7FFFFFFF, width = entry >> 31 ? 4 : 2;
    if ((offset < 5 && offset + width > 1) || (offset < 16 && offset + width > 12)) return true;
  }
  return false;
}

// Loads the image as the engine's preparing does, where the load address
// is known, and checks it against the independent reading; returns the
// answer.
MgErr LoadAndCheckImage(const uint8_t *bytes, size_t size) {
  ExtImage image;
  const MgErr err = ExtLoadImage(bytes, size, &gRoutineTable, &image);
  if (err) {
    if (err != kErrMemFull && err != kExtErrNoHeader && err != kErrBadData && err != kExtErrTooOld &&
        err != kExtErrTooNew)
      CheckFailed("an image is refused with an unexpected code", std::to_string(err));
    return err;
  }
  Expected expected;
  if (!ExpectImage(bytes, size, uint32_t(uintptr_t(image.memory.executable)), &expected))
    CheckFailed("an image is accepted that cannot be", "");
  const std::vector<uint8_t> &m = expected.memory;
  if (reinterpret_cast<uint8_t *>(image.header) != image.memory.writable)
    CheckFailed("the code header is not at the start of the image", "");
  if (memcmp(image.memory.writable, m.data(), m.size()) != 0)
    CheckFailed("the image memory differs from the relocated image", std::to_string(m.size()) + " bytes");
  if (memcmp(image.memory.executable, m.data(), m.size()) != 0)
    CheckFailed("the executable view differs from the writable one", "");
  for (const auto &[offset, byte] : expected.beyond)
    if (image.memory.writable[offset] != byte || image.memory.executable[offset] != byte)
      CheckFailed("a relocated word of the extra memory differs", std::to_string(offset));
  platform::CodeMemoryRelease(&image.memory);
  return err;
}

void FuzzOne(const uint8_t *bytes, size_t size) {
  const std::string *temp = TempFolder();
  if (!temp) CheckFailed("the engine or the scratch folder did not start", "");
  if (size == 0 || size > 1 << 20) return;
  const bool image = size >= 2 && Le16(bytes) == 0x514D;
  if (!image && size >= 4 && memcmp(bytes, "\x7f" "ELF", 4) == 0) return;
  UHandle code = DSNewHandle(size);
  if (!code) return;
  memcpy(*code, bytes, size);
  ExtCodeHeader *header = reinterpret_cast<ExtCodeHeader *>(1);
  const MgErr err = PrepExternalCode(code, &header, nullptr, &gRoutineTable);
  if (image) {
    // Memory may run out in one of the two loads only.
    const MgErr loaded = LoadAndCheckImage(bytes, size);
    if (err != loaded && err != kErrMemFull && loaded != kErrMemFull && !DependsOnAddress(bytes, size))
      CheckFailed("preparing and loading an image answer differently",
                  std::to_string(err) + " " + std::to_string(loaded));
    if (!err && (!header || header->routineTable != &gRoutineTable || header->module))
      CheckFailed("a prepared image has a wrong code header", "");
  } else if (err != kExtErrNoHeader) {
    CheckFailed("a resource that is no library is not refused with 23", std::to_string(err));
  }
  if (err && header) CheckFailed("a refused resource gives a header", std::to_string(err));
  if (!err) UnloadExternalCode(header);
  DSDisposeHandle(code);
  if (const size_t left = EntriesIn(*temp))
    CheckFailed("files are left in the temporary folder", std::to_string(left));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([=] { FuzzOne(bytes, size); });
  return 0;
}
