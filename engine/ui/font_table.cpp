// The font table: font descriptions by index, as far as settings and text
// measurement need them.
#include <mutex>
#include <string>
#include <vector>

#include "zr/strings.h"
#include "zr/text.h"

namespace {
struct FontRecord {
  std::string name;
  uInt16 size;
  int32 style;
  int32 weight;
};

std::mutex gFontLock;
std::vector<FontRecord> &Fonts() {
  static std::vector<FontRecord> fonts;
  return fonts;
}
}  // namespace

// An index is a position in the vector, and nothing here removes or reorders records, so it stays
// valid. Repeating the request that got index 0 returns 0 again and adds nothing.
FontIndex TNewFont(ConstPStr name, uInt16 size, int32 style, int32 weight) {
  // The name is a length byte followed by its text; null counts as an empty name.
  const std::string text = name ? std::string(reinterpret_cast<const char *>(name + 1), name[0]) : "";
  std::lock_guard<std::mutex> hold(gFontLock);
  std::vector<FontRecord> &fonts = Fonts();
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i].name == text && fonts[i].size == size && fonts[i].style == style && fonts[i].weight == weight)
      return FontIndex(i);
  // Copying the name or growing the vector may throw; the caller gets -1 instead.
  try {
    fonts.push_back({text, size, style, weight});
  } catch (...) {
    return -1;
  }
  return FontIndex(fonts.size() - 1);
}

bool TGetFontInfo(FontIndex font, PStr name, uInt16 *size, int32 *style, int32 *weight) {
  std::lock_guard<std::mutex> hold(gFontLock);
  const std::vector<FontRecord> &fonts = Fonts();
  // Also rejects the -1 of a failed TNewFont, leaving the outputs untouched.
  if (font < 0 || size_t(font) >= fonts.size()) return false;
  const FontRecord &record = fonts[size_t(font)];
  if (name) BytesToPStr(record.name.data(), record.name.size(), name);
  if (size) *size = record.size;
  if (style) *style = record.style;
  if (weight) *weight = record.weight;
  return true;
}
