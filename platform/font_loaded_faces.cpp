// Faces loaded from font files, one per file and index while any realised
// face holds it: the fonts of the start-up ask for one face at several
// sizes, and each size is a FreeType size of the one face rather than a
// face of its own, opened and read again.
#include "platform/font_internal.h"

namespace platform::font_detail {
namespace {
struct FaceKey {
  std::string file;
  int index = 0;
  bool operator==(const FaceKey &) const = default;
};

struct FaceKeyHash {
  size_t operator()(const FaceKey &k) const { return std::hash<std::string>()(k.file) * 31 + size_t(k.index); }
};

struct LoadedFaces {
  std::mutex lock;
  std::unordered_map<FaceKey, std::weak_ptr<LoadedFace>, FaceKeyHash> byFile;
};

LoadedFaces &TheLoadedFaces() {
  static LoadedFaces *faces = new LoadedFaces;  // never destroyed: fonts may outlive static destructors
  return *faces;
}
}  // namespace

std::shared_ptr<LoadedFace> LoadedFace::Of(const std::string &file, int index) {
  LoadedFaces &faces = TheLoadedFaces();
  // Held while the face loads, so that two fonts of one file at the same
  // moment load it once.
  std::lock_guard<std::mutex> hold(faces.lock);
  std::weak_ptr<LoadedFace> &slot = faces.byFile[FaceKey{file, index}];
  if (std::shared_ptr<LoadedFace> known = slot.lock()) return known;
  auto loaded = std::shared_ptr<LoadedFace>(new LoadedFace);
  {
    std::lock_guard<std::mutex> library(LibraryLock());
    if (!Library() || FT_New_Face(Library(), file.c_str(), index, &loaded->face_) != 0) loaded->face_ = nullptr;
  }
  if (!loaded->face_) {
    faces.byFile.erase(FaceKey{file, index});
    return nullptr;
  }
  slot = loaded;
  std::erase_if(faces.byFile, [](const auto &entry) { return entry.second.expired(); });
  return loaded;
}

LoadedFace::~LoadedFace() {
  if (!face_) return;
  std::lock_guard<std::mutex> hold(LibraryLock());
  FT_Done_Face(face_);
}
}  // namespace platform::font_detail
