// Fuzzes the reader of the font set's answers kept between runs: the input
// is the kept file, read under the key "k". Every input must be refused or
// read without a crash or a sanitizer report. Answers that read are
// written again and must read back as the same answers.
#include <cstdint>
#include <fstream>
#include <string>

#include "fuzz/support/check_failed.h"
#include "fuzz/support/scratch_folder.h"
#include "platform/font_set_kept.h"

namespace {
using platform::font_detail::FontSetAnswers;

bool SameFace(const platform::font_detail::FaceFile &a, const platform::font_detail::FaceFile &b) {
  return a.file == b.file && a.index == b.index && a.family == b.family && a.style == b.style &&
         a.weight == b.weight && a.italic == b.italic && a.scalable == b.scalable && a.pixelSize == b.pixelSize;
}

bool SameAnswers(const FontSetAnswers &a, const FontSetAnswers &b) {
  if (a.matches.size() != b.matches.size() || a.faces.has_value() != b.faces.has_value()) return false;
  for (auto i = a.matches.begin(), j = b.matches.begin(); i != a.matches.end(); ++i, ++j) {
    if (i->first != j->first || i->second.has_value() != j->second.has_value()) return false;
    if (i->second && (!SameFace(i->second->face, j->second->face) ||
                      i->second->syntheticBold != j->second->syntheticBold ||
                      i->second->syntheticItalic != j->second->syntheticItalic))
      return false;
  }
  if (!a.faces) return true;
  if (a.faces->size() != b.faces->size()) return false;
  for (size_t k = 0; k < a.faces->size(); ++k)
    if (!SameFace((*a.faces)[k], (*b.faces)[k])) return false;
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string &folder = ScratchFolder();
  if (folder.empty()) return 0;
  const std::string file = folder + "/font-set";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), std::streamsize(size));
  }
  const std::optional<FontSetAnswers> read = platform::font_detail::ReadKeptFontSet(file, "k");
  if (!read) return 0;
  if (!platform::font_detail::WriteKeptFontSet(file, "k", {}, *read)) {
    // Only texts the form cannot hold are refused, and the reader never
    // gives those.
    CheckFailed("answers read could not be written", std::string(reinterpret_cast<const char *>(data), size));
  }
  const std::optional<FontSetAnswers> again = platform::font_detail::ReadKeptFontSet(file, "k");
  if (!again || !SameAnswers(*read, *again))
    CheckFailed("answers written read back otherwise", std::string(reinterpret_cast<const char *>(data), size));
  return 0;
}
