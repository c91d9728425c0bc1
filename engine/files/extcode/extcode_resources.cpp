// Preparing code resources. An image is loaded and relocated in memory;
// any other resource is a whole library, written to a new file in the
// engine's private temporary folder and loaded from there. The prepared
// code is remembered by its header so that unloading knows what to free:
// the image memory, or the library and its file.
#include <mutex>
#include <string>
#include <vector>

#include "files/extcode/extcode_internal.h"
#include "platform/files/file_system.h"
#include "platform/modules/library.h"
#include "zr/debug.h"
#include "zr/files.h"
#include "zr/fpu.h"
#include "zr/memory.h"

namespace {
struct Prepared {
  ExtCodeHeader *header;
  ExtImage image;     // image form
  void *library;      // library form
  std::string file;   // library form: its temporary file
};

std::mutex gPreparedLock;
std::vector<Prepared> &PreparedList() {
  static auto *list = new std::vector<Prepared>;
  return *list;
}

void Remember(const Prepared &p) {
  std::lock_guard<std::mutex> lock(gPreparedLock);
  PreparedList().push_back(p);
}

// Writes the bytes to a new file "zrsb..." in the temporary folder.
MgErr WriteTempLibrary(const uInt8 *bytes, size_t size, std::string *file) {
  PathHolder folder;
  char text[4096];
  if (FGetTempDir(folder.out()) || FPathToNativeText(folder.get(), text, sizeof text, 0)) return kErrMemFull;
  return platform::WriteNewFile(text, "zrsb", bytes, size, file) == 0 ? kErrNone : kExtErrTempFile;
}

MgErr PrepLibrary(const uInt8 *bytes, size_t size, ExtCodeHeader **out, void *routineTable) {
  Prepared p{};
  if (const MgErr err = WriteTempLibrary(bytes, size, &p.file)) return err;
  platform::LibFailure failure;
  char message[256];
  p.library = platform::LibOpen(p.file.c_str(), &failure, message, sizeof message);
  FPUReset();
  MgErr err = kErrNone;
  ExtCodeHeader *header = nullptr;
  if (!p.library) {
    err = kExtErrNoHeader;
  } else {
    typedef ExtCodeHeader *(*GetHeader)(void);
    auto get = reinterpret_cast<GetHeader>(platform::LibSymbol(p.library, "GetZRSBHeader"));
    header = get ? get() : nullptr;
    FPUReset();
    if (!header)
      err = kExtErrNoHeader;
    else if (header->version > 4)
      err = kExtErrTooNew;
  }
  if (err) {
    if (p.library) platform::LibClose(p.library);
    platform::RemoveEntry(p.file.c_str());
    return err;
  }
  SetZRCOREModule(p.library);
  header->word24 = header->word32 = 0;
  header->module = p.library;
  header->routineTable = routineTable;
  header->entryAddress = header;
  p.header = header;
  Remember(p);
  *out = header;
  return kErrNone;
}
}  // namespace

MgErr PrepExternalCode(UHandle code, ExtCodeHeader **header, ConstPStr, void *routineTable) {
  if (!header) return kErrArg;
  *header = nullptr;
  if (!code || !*code) return kExtErrNoHeader;
  const int32 size = DSGetHandleSize(code);
  if (size <= 0) return kExtErrNoHeader;
  // The bytes are copied first: the handle may move while a library loads.
  const std::vector<uInt8> bytes(*code, *code + size);
  if (!ExtIsImage(bytes.data(), bytes.size())) return PrepLibrary(bytes.data(), bytes.size(), header, routineTable);
  Prepared p{};
  if (const MgErr err = ExtLoadImage(bytes.data(), bytes.size(), routineTable, &p.image)) return err;
  p.header = p.image.header;
  Remember(p);
  *header = p.header;
  return kErrNone;
}

void UnloadExternalCode(ExtCodeHeader *header) {
  if (!header) return;
  Prepared p{};
  {
    std::lock_guard<std::mutex> lock(gPreparedLock);
    auto &list = PreparedList();
    size_t i = 0;
    while (i < list.size() && list[i].header != header) ++i;
    if (i == list.size()) return;
    p = list[i];
    list.erase(list.begin() + long(i));
  }
  if (p.library) {
    if (platform::LibClose(p.library)) DPrintf("Unload Library Failed Errno=%d", -1);
    platform::RemoveEntry(p.file.c_str());
  } else {
    platform::CodeMemoryRelease(&p.image.memory);
  }
}
