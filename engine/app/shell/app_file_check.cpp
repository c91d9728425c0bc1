// Telling a damaged application file from a plain launcher. The launcher
// may carry an application behind its program image: a VI library and the
// 16-byte trailer that locates it. A launcher with nothing behind its
// image is no application and starts as a plain launcher. Anything else
// must be a whole application: bytes behind the image that no trailer
// ends (a copy cut short, a trailer removed), a file that ends inside the
// program, a trailer whose library does not open as a resource file, or a
// library whose VI directory is damaged end the start with one line on
// standard error naming the file and what is wrong.
#include <climits>
#include <cstring>
#include <string>

#include "platform/modules/executable_image.h"
#include "zr/app.h"
#include "zr/app_file.h"
#include "zr/headless.h"
#include "zr/manager.h"
#include "zr/resources.h"
#include "zr/vi_library.h"

namespace {
constexpr const char *kDamaged = "cannot start: damaged application file";
constexpr int64_t kTrailerSize = 16;

MgErr Damaged(const char *file, MgErr err, const std::string &cause) {
  ReportFailureLine(kDamaged, file, err, cause);
  return err;
}

// The library's VI directory must read; a good one is given back.
MgErr CheckDirectory(ResRefnum library) {
  UHandle dir = nullptr;
  int32 count = 0;
  const MgErr err = ADirGet(library, &dir, &count);
  if (err == kErrNone) (void)RRelease(dir);  // unchanged
  return err;
}
}  // namespace

bool IsBareLauncher(void) {
  char file[PATH_MAX];
  if (GetLongModuleFileName(nullptr, file, sizeof file) <= 0) return true;
  AppFileTrailer trailer{};
  if (ApplicationFileTrailer(&trailer) == kErrNone) return false;
  int64_t imageEnd = 0, size = 0;
  return !platform::ExecutableImageEnd(file, &imageEnd, &size) || size == imageEnd;
}

MgErr CheckAppFile(MgErr openErr, ResRefnum appFile) {
  char file[PATH_MAX];
  if (GetLongModuleFileName(nullptr, file, sizeof file) <= 0) return openErr;
  AppFileTrailer trailer{};
  const MgErr trailerErr = ApplicationFileTrailer(&trailer);
  int64_t imageEnd = 0, size = 0;
  const bool knownImage = platform::ExecutableImageEnd(file, &imageEnd, &size);

  if (trailerErr == kErrNone) {
    if (openErr == kErrNone) {
      const MgErr dirErr = CheckDirectory(appFile);
      return dirErr == kErrNone ? kErrNone : Damaged(file, dirErr, "its VI library's directory is damaged");
    }
    const std::string at = "its trailer locates the VI library at " + std::to_string(trailer.offset);
    if (knownImage && int64_t(trailer.offset) >= size - kTrailerSize)
      return Damaged(file, openErr,
                     at + ", past the end of the file (" + std::to_string(size - kTrailerSize) +
                         " bytes before the trailer)");
    return Damaged(file, openErr, at + ", where no resource file starts");
  }
  // No program of ours: a file without resources is no application.
  if (!knownImage) return openErr == kErrNotResFile ? kErrNone : openErr;
  if (size < imageEnd)
    return Damaged(file, kErrNotAppFile,
                   "it ends inside the program, at " + std::to_string(size) + " of " + std::to_string(imageEnd) +
                       " bytes");
  if (trailerErr == kErrNotAppFile && std::memcmp(trailer.tag, "APPB", 4) == 0)
    return Damaged(file, kErrNotAppFile, "its trailer has version " + std::to_string(trailer.version) + ", not 4");
  if (openErr == kErrNone) return kErrNone;  // a library located by its offset alone
  if (size == imageEnd) return kErrNone;     // a plain launcher
  return Damaged(file, kErrNotAppFile,
                 std::to_string(size - imageEnd) + " bytes follow the program but no application trailer ends them");
}
