// The font set: fontconfig's faces, and the match of a request to one.
//
// Normal runs read the user's fontconfig configuration, then the bindings
// of "zrfonts.conf" beside the engine, whose rules run after the system's
// and put the bound faces first. Tests pin a configuration of their own
// before any font is made. The set is read once, on first use, and does
// not change after: its list of faces and the matches of the requests seen
// are kept for the run (every font made at start-up asks again).
//
// A match whose family is not the family the request asked for (after the
// bindings put theirs first) means the set lacks the face: the request is
// then matched again with the fallback face, so that an unknown face always
// looks the same whatever the system's own fallbacks are.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "platform/font_internal.h"
#include "platform/process/process.h"

namespace platform::font_detail {
namespace {
constexpr char kFallbackFace[] = "DejaVu Sans";
constexpr char kBindingsFile[] = "zrfonts.conf";

// A request as matching sees it: face name, weight, italic, pixel size.
using MatchKey = std::tuple<std::string, int, bool, int>;
// Matches kept at most; past that they are forgotten and asked again.
constexpr size_t kMaxKeptMatches = 256;

struct FontSet {
  std::mutex lock;
  FcConfig *config = nullptr;  // made once, kept for the run
  std::string pinned;          // the pinned file, or empty
  // Answers of the set, under the lock; a failed match is kept as null.
  std::optional<std::vector<FaceFile>> faces;
  std::map<MatchKey, std::optional<FaceMatch>> matches;
};

FontSet &TheFontSet() {
  static FontSet *set = new FontSet;  // never destroyed: fonts may outlive static destructors
  return *set;
}

std::string BindingsPath() {
  std::string module;
  if (!ModuleFile(reinterpret_cast<const void *>(&MatchFace), &module)) return {};
  const size_t slash = module.rfind('/');
  return slash == std::string::npos ? std::string(kBindingsFile) : module.substr(0, slash + 1) + kBindingsFile;
}

FcConfig *LoadUsersSet() {
  FcConfig *config = FcInitLoadConfig();
  if (!config) return nullptr;
  const std::string bindings = BindingsPath();
  if (!bindings.empty()) FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8 *>(bindings.c_str()), FcFalse);
  if (!FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return nullptr;
  }
  return config;
}

// The set, read on first use; under the set's lock.
FcConfig *FontSetConfig(FontSet &set) {
  if (!set.config) set.config = LoadUsersSet();
  return set.config;
}

std::string PatternString(FcPattern *pattern, const char *object) {
  FcChar8 *value = nullptr;
  return FcPatternGetString(pattern, object, 0, &value) == FcResultMatch ? reinterpret_cast<char *>(value) : "";
}

int PatternInteger(FcPattern *pattern, const char *object, int otherwise) {
  int value = 0;
  return FcPatternGetInteger(pattern, object, 0, &value) == FcResultMatch ? value : otherwise;
}

FaceFile FaceOfPattern(FcPattern *pattern) {
  FaceFile face;
  face.file = PatternString(pattern, FC_FILE);
  face.index = PatternInteger(pattern, FC_INDEX, 0);
  face.family = PatternString(pattern, FC_FAMILY);
  face.style = PatternString(pattern, FC_STYLE);
  face.weight = FcWeightToOpenType(PatternInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR));
  face.italic = PatternInteger(pattern, FC_SLANT, FC_SLANT_ROMAN) != FC_SLANT_ROMAN;
  FcBool scalable = FcTrue;
  if (FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) != FcResultMatch) scalable = FcTrue;
  face.scalable = scalable;
  double size = 0;
  if (!scalable && FcPatternGetDouble(pattern, FC_PIXEL_SIZE, 0, &size) == FcResultMatch) face.pixelSize = int(size);
  return face;
}

bool PatternHasFamily(FcPattern *pattern, const char *family) {
  FcChar8 *value = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
    if (strcasecmp(reinterpret_cast<char *>(value), family) == 0) return true;
  return false;
}

// The best face of the family (or what the bindings make of it); sets
// `named` when the set has the family the request comes to.
FcPattern *MatchFamilyPattern(FcConfig *config, const char *family, int weight, bool italic, int pixelSize,
                              bool *named) {
  FcPattern *pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  if (pixelSize > 0) FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  const std::string wanted = PatternString(pattern, FC_FAMILY);
  FcResult result = FcResultNoMatch;
  FcPattern *match = FcFontMatch(config, pattern, &result);
  FcPatternDestroy(pattern);
  *named = match && PatternHasFamily(match, wanted.c_str());
  return match;
}

// Asks the set for the face of a request; nothing when it has none.
std::optional<FaceMatch> MatchInSet(FcConfig *config, const char *name, int weight, bool italic, int pixelSize) {
  bool named = false;
  FcPattern *found = MatchFamilyPattern(config, name[0] ? name : kFallbackFace, weight, italic, pixelSize, &named);
  if (!named) {
    if (found) FcPatternDestroy(found);
    found = MatchFamilyPattern(config, kFallbackFace, weight, italic, pixelSize, &named);
  }
  if (!found) return std::nullopt;
  FaceMatch match;
  match.face = FaceOfPattern(found);
  FcPatternDestroy(found);
  if (match.face.file.empty()) return std::nullopt;
  match.syntheticBold = weight >= FW_SEMIBOLD && match.face.weight < FW_SEMIBOLD;
  match.syntheticItalic = italic && !match.face.italic;
  return match;
}

// Every face of the set, sorted; empty when it cannot be listed.
std::vector<FaceFile> ListSet(FcConfig *config) {
  std::vector<FaceFile> faces;
  FcPattern *all = FcPatternCreate();
  FcObjectSet *objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_SCALABLE,
                                          FC_PIXEL_SIZE, nullptr);
  FcFontSet *list = FcFontList(config, all, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(all);
  if (!list) return faces;
  for (int i = 0; i < list->nfont; ++i) faces.push_back(FaceOfPattern(list->fonts[i]));
  FcFontSetDestroy(list);
  std::sort(faces.begin(), faces.end(), [](const FaceFile &a, const FaceFile &b) {
    const int byName = strcasecmp(a.family.c_str(), b.family.c_str());
    if (byName != 0) return byName < 0;
    return std::tie(a.weight, a.italic, a.pixelSize, a.file) < std::tie(b.weight, b.italic, b.pixelSize, b.file);
  });
  return faces;
}
}  // namespace

bool MatchFace(const LOGFONTA &request, int pixelSize, FaceMatch *match) {
  FontSet &set = TheFontSet();
  std::lock_guard<std::mutex> hold(set.lock);
  FcConfig *config = FontSetConfig(set);
  if (!config) return false;
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, request.lfFaceName, LF_FACESIZE);
  const int weight = request.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(request.lfWeight, 1, 1000);
  const bool italic = request.lfItalic != 0;
  MatchKey key{name, weight, italic, pixelSize};
  auto kept = set.matches.find(key);
  if (kept == set.matches.end()) {
    if (set.matches.size() >= kMaxKeptMatches) set.matches.clear();
    kept = set.matches.emplace(std::move(key), MatchInSet(config, name, weight, italic, pixelSize)).first;
  }
  if (!kept->second) return false;
  *match = *kept->second;
  return true;
}

std::vector<FaceFile> ListFaces() {
  FontSet &set = TheFontSet();
  std::lock_guard<std::mutex> hold(set.lock);
  FcConfig *config = FontSetConfig(set);
  if (!config) return {};
  if (!set.faces) set.faces = ListSet(config);
  return *set.faces;
}
}  // namespace platform::font_detail

namespace platform {
bool FontSetPin(const char *configFile) {
  if (!configFile) return false;
  font_detail::FontSet &set = font_detail::TheFontSet();
  std::lock_guard<std::mutex> hold(set.lock);
  if (set.config) return set.pinned == configFile;
  FcConfig *config = FcConfigCreate();
  if (!config) return false;
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8 *>(configFile), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    FcConfigDestroy(config);
    return false;
  }
  set.config = config;
  set.pinned = configFile;
  return true;
}
}  // namespace platform
