// The font set: fontconfig's faces, and the match of a request to one.
//
// Normal runs read the user's fontconfig configuration, then the bindings
// of "zrfonts.conf" beside the engine, whose rules run after the system's
// and put the bound faces first. Tests pin a configuration of their own
// before any font is made. The set is read once, on first use, and does
// not change after: its list of faces and the matches of the requests seen
// are kept for the run (every font made at start-up asks again).
//
// Those answers are also kept between runs (font_set_kept.h), in the
// user's cache folder: a run whose fonts and configuration are as an
// earlier run left them answers the requests that run made without reading
// the configuration, which is most of the font layer's start. A request
// the kept answers lack reads the set then, and the file is written again.
// Pinned sets (the tests') neither read nor write it.
//
// A match whose family is not the family the request asked for (after the
// bindings put theirs first) means the set lacks the face: the request is
// then matched again with the fallback face, so that an unknown face always
// looks the same whatever the system's own fallbacks are.
#include <fontconfig/fontconfig.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/font_internal.h"
#include "platform/font_set_kept.h"
#include "platform/process/instance_record.h"
#include "platform/process/process.h"
#include "platform/registry/registry_folders.h"

namespace platform::font_detail {
namespace {
constexpr char kFallbackFace[] = "DejaVu Sans";
constexpr char kBindingsFile[] = "zrfonts.conf";

// Matches kept at most; past that they are forgotten and asked again.
constexpr size_t kMaxKeptMatches = 256;

struct FontSet {
  std::mutex lock;
  FcConfig *config = nullptr;  // made once, kept for the run
  std::string pinned;          // the pinned file, or empty
  // Answers of the set, under the lock; a failed match is kept as null.
  FontSetAnswers answers;
  bool keptLookedAt = false;  // the answers kept by earlier runs were read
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

// The set, read on first use; under the set's lock. Answers taken from an
// earlier run are dropped then, so that every answer comes from the set
// read (it may have changed since they were checked).
FcConfig *FontSetConfig(FontSet &set) {
  if (set.config) return set.config;
  set.config = LoadUsersSet();
  if (set.config) set.answers = FontSetAnswers{};
  return set.config;
}

// The program's name: fontconfig's rules may match on it.
std::string ProgramName() {
  std::string program;
  if (!ProgramFile(&program)) return {};
  return program.substr(program.rfind('/') + 1);
}

// The file the answers of the key are kept in between runs: one for each
// program and configuration (matches may differ between them), so that
// programs and installations do not take each other's place; empty when
// the user has no cache folder.
std::string KeptFile(const std::string &key) {
  const std::string cache = UserCacheFolder();
  return cache.empty() ? std::string() : cache + "/zr/" + KeyedName("font-set", key);
}

// What the user's set is read from and matches by: the variables that
// choose fontconfig's configuration, the user's folders and the languages,
// the program, the bindings file and the library's version. A value with a
// line end gives no key (nothing kept).
std::string KeptKey() {
  std::string key =
      "fontconfig " + std::to_string(FcGetVersion()) + "; bindings " + BindingsPath() + "; program " + ProgramName();
  for (const char *name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT", "HOME", "XDG_CONFIG_HOME",
                           "XDG_DATA_HOME", "XDG_CACHE_HOME", "FC_LANG", "LC_ALL", "LC_CTYPE", "LANG"}) {
    const char *value = getenv(name);
    key += std::string("; ") + name + (value ? "=" + std::string(value) : std::string());
  }
  return key.find_first_of("\t\n\r") == std::string::npos ? key : std::string();
}

void AddPaths(std::vector<std::string> &paths, FcStrList *list) {
  if (!list) return;
  while (FcChar8 *path = FcStrListNext(list)) paths.emplace_back(reinterpret_cast<char *>(path));
  FcStrListDone(list);
}

// The files and folders the set depends on: the configuration files read
// and the folders they came from, the font folders (with those below
// them), and the places a user's configuration and fonts would go even
// where there are none yet.
std::vector<std::string> WatchedPaths(FcConfig *config) {
  std::vector<std::string> paths;
  AddPaths(paths, FcConfigGetConfigFiles(config));
  AddPaths(paths, FcConfigGetConfigDirs(config));
  AddPaths(paths, FcConfigGetFontDirs(config));
  const std::string bindings = BindingsPath();
  if (!bindings.empty()) paths.push_back(bindings);
  const std::string userConfig = UserConfigFolder(), home = UserHomeFolder(), data = UserDataFolder();
  if (!userConfig.empty())
    for (const char *leaf : {"/fontconfig", "/fontconfig/fonts.conf", "/fontconfig/conf.d"})
      paths.push_back(userConfig + leaf);
  if (!home.empty())
    for (const char *leaf : {"/.fonts.conf", "/.fonts.conf.d", "/.fonts"}) paths.push_back(home + leaf);
  if (!data.empty()) paths.push_back(data + "/fonts");
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

// Takes the answers earlier runs kept, once, before the set is read; under
// the set's lock.
void TakeKeptAnswers(FontSet &set) {
  if (set.keptLookedAt || set.config) return;
  set.keptLookedAt = true;
  const std::string key = KeptKey();
  if (key.empty()) return;
  if (std::optional<FontSetAnswers> kept = ReadKeptFontSet(KeptFile(key), key)) set.answers = std::move(*kept);
}

// Keeps the answers for later runs after the set answered something new;
// under the set's lock.
void KeepAnswers(FontSet &set) {
  if (!set.pinned.empty() || !set.config) return;
  const std::string key = KeptKey();
  if (!key.empty()) (void)WriteKeptFontSet(KeptFile(key), key, WatchedPaths(set.config), set.answers);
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
  TakeKeptAnswers(set);
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, request.lfFaceName, LF_FACESIZE);
  const int weight = request.lfWeight == FW_DONTCARE ? FW_NORMAL : std::clamp(request.lfWeight, 1, 1000);
  const bool italic = request.lfItalic != 0;
  MatchKey key{name, weight, italic, pixelSize};
  auto &matches = set.answers.matches;
  auto kept = matches.find(key);
  if (kept == matches.end()) {
    FcConfig *config = FontSetConfig(set);
    if (!config) return false;
    if (matches.size() >= kMaxKeptMatches) matches.clear();
    kept = matches.emplace(std::move(key), MatchInSet(config, name, weight, italic, pixelSize)).first;
    KeepAnswers(set);
  }
  if (!kept->second) return false;
  *match = *kept->second;
  return true;
}

std::vector<FaceFile> ListFaces(const char *family) {
  FontSet &set = TheFontSet();
  std::lock_guard<std::mutex> hold(set.lock);
  TakeKeptAnswers(set);
  if (!set.answers.faces) {
    FcConfig *config = FontSetConfig(set);
    if (!config) return {};
    set.answers.faces = ListSet(config);
    KeepAnswers(set);
  }
  if (!family) return *set.answers.faces;
  std::vector<FaceFile> faces;
  for (const FaceFile &face : *set.answers.faces)
    if (strcasecmp(face.family.c_str(), family) == 0) faces.push_back(face);
  return faces;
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
  set.answers = font_detail::FontSetAnswers{};  // answers kept for the user's set are not this set's
  return true;
}
}  // namespace platform
