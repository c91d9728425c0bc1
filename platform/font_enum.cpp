// Enumerating the installed faces: by family, by the styles and sizes of
// one family, and by family and character set.
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/font_internal.h"

namespace platform {
using namespace font_detail;

namespace {
// Lists installed faces to a caller's callback in the GDI manner. Both entry points take faces
// from ListFaces, directly or thinned by RegularFaces to one per family, then open each with
// DescribeFace for its real metrics and hand the description to the callback. A face that cannot
// be opened is skipped. A callback answering 0 ends the walk, and the last answer is returned, or
// 0 when the callback was not called.
constexpr int32_t kDescribedEm = 12;

// A face as the enumerations describe it: opened at its described size.
struct DescribedFace {
  LOGFONTA font{};
  TEXTMETRICA metrics{};
  uint32_t fontType = 0;
  std::shared_ptr<RealFont> real;
};

// Expects a freshly made `out`: the name copy below relies on its zeroed last byte for the
// terminator.
bool DescribeFace(const FaceFile &face, DescribedFace *out) {
  LOGFONTA request{};
  // A negative height asks for an em size, a positive one for a cell height. A bitmap face is
  // opened at its own strike's size.
  request.lfHeight = face.scalable ? -kDescribedEm : -face.pixelSize;
  FaceMatch match;
  // The synthetic styles stay false, so the metrics are of the face as installed.
  match.face = face;
  out->real = RealFont::Open(match, request);
  if (!out->real) return false;
  out->metrics = out->real->Metrics();
  out->metrics.tmWeight = face.weight;
  out->metrics.tmItalic = face.italic ? 1 : 0;
  const std::vector<uint8_t> sets = CharsetsOfBits(out->real->CodePageBits());
  const uint8_t active = CharsetOfCodePage(ActiveCodePage());
  // The active code page's set wins when the face covers it or declares no sets at all; otherwise
  // the first declared set is taken.
  out->metrics.tmCharSet = sets.empty() || std::find(sets.begin(), sets.end(), active) != sets.end() ? active : sets[0];

  LOGFONTA &f = out->font;
  f.lfHeight = out->metrics.tmHeight;
  f.lfWidth = out->metrics.tmAveCharWidth;
  f.lfWeight = face.weight;
  f.lfItalic = face.italic ? 1 : 0;
  f.lfCharSet = out->metrics.tmCharSet;
  // TMPF_FIXED_PITCH means the reverse of its name: the bit is set for variable-pitch fonts.
  f.lfPitchAndFamily = (out->metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH;
  std::strncpy(f.lfFaceName, face.family.c_str(), LF_FACESIZE - 1);
  out->fontType = face.scalable ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
  return true;
}

// The face of each family closest to the regular style: normal weight,
// upright, the smallest size.
std::vector<FaceFile> RegularFaces(const char *family) {
  std::vector<FaceFile> chosen;
  // Italic costs more than any usual weight difference: upright 900 (distance 500) beats italic
  // 400 (distance 1000).
  const auto distance = [](const FaceFile &f) { return std::abs(f.weight - FW_NORMAL) + (f.italic ? 1000 : 0); };
  for (FaceFile &face : ListFaces(family)) {
    // Comparing with the last chosen face alone is enough because ListFaces sorts by family.
    if (!chosen.empty() && strcasecmp(chosen.back().family.c_str(), face.family.c_str()) == 0) {
      // Strictly less, so a tie keeps the earlier face: of weights 300 and 500 the 300 stays, and
      // of equal styles the smallest size.
      if (distance(face) < distance(chosen.back())) chosen.back() = std::move(face);
      continue;
    }
    chosen.push_back(std::move(face));
  }
  return chosen;
}

uint32_t NtmFlags(const FaceFile &face) {
  uint32_t flags = 0;
  if (face.italic) flags |= NTM_ITALIC;
  if (face.weight >= FW_SEMIBOLD) flags |= NTM_BOLD;
  return flags ? flags : NTM_REGULAR;
}

void CopyName(char *to, size_t size, const std::string &from) {
  std::strncpy(to, from.c_str(), size - 1);
  to[size - 1] = '\0';
}
}  // namespace

int EnumFontsA(HDC dc, const char *face, FONTENUMPROCA proc, LPARAM context) {
  if (!gdi_detail::FindDc(dc) || !proc) return 0;
  std::vector<FaceFile> faces;
  if (face) {
    faces = ListFaces(face);
  } else {
    faces = RegularFaces(nullptr);
  }
  int answer = 0;
  for (const FaceFile &f : faces) {
    DescribedFace described;
    if (!DescribeFace(f, &described)) continue;
    answer = proc(&described.font, &described.metrics, described.fontType, context);
    if (answer == 0) break;
  }
  return answer;
}

int EnumFontFamiliesExA(HDC dc, const LOGFONTA *filter, FONTFAMEXENUMPROCA proc, LPARAM context, uint32_t flags) {
  if (!gdi_detail::FindDc(dc) || !filter || !proc || flags != 0) return 0;
  // One byte longer than the field, so a name that fills it is still terminated.
  char family[LF_FACESIZE + 1] = {};
  std::memcpy(family, filter->lfFaceName, LF_FACESIZE);
  int answer = 0;
  for (const FaceFile &f : RegularFaces(family[0] ? family : nullptr)) {
    DescribedFace described;
    if (!DescribeFace(f, &described)) continue;
    // One call per character set the face declares; a face that declares none is not reported
    // here.
    for (uint8_t charset : CharsetsOfBits(described.real->CodePageBits())) {
      if (filter->lfCharSet != DEFAULT_CHARSET && filter->lfCharSet != charset) continue;
      ENUMLOGFONTEXA font{};
      font.elfLogFont = described.font;
      font.elfLogFont.lfCharSet = charset;
      const bool regular = f.style.empty() || strcasecmp(f.style.c_str(), "Regular") == 0;
      CopyName(font.elfFullName, sizeof font.elfFullName, regular ? f.family : f.family + " " + f.style);
      CopyName(font.elfStyle, sizeof font.elfStyle, f.style);
      CopyName(font.elfScript, sizeof font.elfScript, ScriptOfCharset(charset));
      NEWTEXTMETRICEXA metrics{};
      metrics.ntmTm.tm = described.metrics;
      metrics.ntmTm.tm.tmCharSet = charset;
      metrics.ntmTm.ntmFlags = NtmFlags(f);
      // The em height is the cell without its internal leading: a cell of 15 with leading 3 gives
      // 12.
      metrics.ntmTm.ntmSizeEM = uint32_t(described.metrics.tmHeight - described.metrics.tmInternalLeading);
      metrics.ntmTm.ntmCellHeight = uint32_t(described.metrics.tmHeight);
      metrics.ntmTm.ntmAvgWidth = uint32_t(described.metrics.tmAveCharWidth);
      metrics.ntmFontSig = described.real->Signature();
      answer = proc(&font, &metrics, described.fontType, context);
      if (answer == 0) return answer;
    }
  }
  return answer;
}
}  // namespace platform
