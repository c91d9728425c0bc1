// The font file of the face fontconfig finds for a family, for references
// that render glyphs with FreeType directly.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

inline std::string FaceFileOf(const char *family) {
  FcConfig *config = FcInitLoadConfigAndFonts();
  FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(family));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern *match = FcFontMatch(config, pattern, &result);
  std::string file;
  FcChar8 *value = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch) file = reinterpret_cast<char *>(value);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return file;
}
