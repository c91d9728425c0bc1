// The one FreeType library of the process, made on first use and kept for
// the run. FreeType lets faces be used on several threads at once, one
// face per thread, but opening and closing faces changes the library, so
// those happen under its lock.
#include "platform/font_internal.h"

namespace platform::font_detail {
namespace {
struct FreeTypeLibrary {
  FreeTypeLibrary() {
    if (FT_Init_FreeType(&library) != 0) library = nullptr;
  }
  FT_Library library = nullptr;
  std::mutex lock;
};

FreeTypeLibrary &TheLibrary() {
  static FreeTypeLibrary *library = new FreeTypeLibrary;  // never destroyed: faces may outlive static destructors
  return *library;
}
}  // namespace

FT_Library Library() { return TheLibrary().library; }
std::mutex &LibraryLock() { return TheLibrary().lock; }
}  // namespace platform::font_detail
