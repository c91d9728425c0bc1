// Full names of output files: in the private temporary folder, beside the
// program or as given.
#include <cstring>
#include <new>
#include <string>

#include "manager/output/string_output.h"
#include "platform/files/file_system.h"
#include "zr/debug.h"
#include "zr/except.h"
#include "zr/manager.h"

OutputFileNameBase::~OutputFileNameBase() = default;

// Builds the whole path or throws, so a constructed object holds a complete name. A place that
// matches none of the tested constants leaves folder empty, and name is then used as given.
OutFileName::OutFileName(int32 place, const char *name, bool addTxt) {
  if (!name) ZR_THROW(kErrArg, "inFilename is NULL");
  std::string folder;
  if (place == kOutFileTempFolder || place == kOutFileTempFolderToo) {
    if (platform::PrivateTempFolder(&folder) != 0) ZR_THROW(kErrNotFound, "no temporary folder");
    folder += '/';
  } else if (place == kOutFileProgramFolder) {
    DPrintf("You shouldn't be using this option in Zorrel");
    char program[4096];
    if (GetLongModuleFileName(nullptr, program, sizeof program) <= 0 || program[0] == '\0')
      ZR_THROW(kErrNotFound, "GetModuleFileName failed");
    folder = program;
    // Keeps the slash: /opt/app/run becomes /opt/app/. With no slash, npos + 1 wraps to 0 and the
    // whole text is erased.
    folder.erase(folder.rfind('/') + 1);
  }
  const std::string path = folder + name + (addTxt ? ".txt" : "");
  // A path of exactly kMaxPath characters passes; the copy then writes one byte more, for the
  // terminator.
  if (path.size() > size_t(kMaxPath)) ZR_THROW(kErrNotFound, "Path too long");
  memcpy(path_, path.c_str(), path.size() + 1);
}

OutputFileNameBase *OutFileName::Clone() const { return new OutFileName(*this); }

// Every exception, a failed allocation's included, ends here as null, so callers must test the
// result.
OutputFileNameBase *NewOutFileName(int32 place, const char *name, bool addTxt) {
  try {
    return new OutFileName(place, name, addTxt);
  } catch (...) {
    (void)ZRCurrentExceptionError();
    return nullptr;
  }
}
