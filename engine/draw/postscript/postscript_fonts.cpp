// Fonts and strings of PostScript text: the engine's face names mapped to
// the printer's font families (a key table searched in a fixed order, then
// the family's suffix for bold and italic), the font assignment written
// once for each change of font, and the escaping of string literals.
#include <cctype>
#include <cstring>
#include <string>

#include "draw/postscript/postscript_internal.h"
#include "ui/fonts/font_table.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/printf.h"

namespace {
// Keys are spelled as PSFontKey makes them, lower case without spaces, since they are compared
// exactly. The family must also name a row of kFamilyTable, or no style suffix is added to it.
struct NameRow {
  const char *key, *family;
};
// Searched in this order; a name not found prints in Helvetica.
constexpr NameRow kNameTable[] = {
    {"helvetica", "Helvetica"},
    {"times", "Times"},
    {"courier", "Courier"},
    {"nhelveticanarrow", "Helvetica-Narrow"},
    {"avantgarde", "AvantGarde"},
    {"newcenturyschlbk", "NewCenturySchlbk"},
    {"newcenturyschoolbook", "NewCenturySchlbk"},
    {"bookman", "Bookman"},
    {"palatino", "Palatino"},
    {"symbol", "Symbol"},
    {"zapfchancery", "ZapfChancery"},
    {"zapfdingbats", "ZapfDingbats"},
    {"geneva", "Helvetica"},
    {"chicago", "Helvetica-Bold"},
    {"monaco", "Courier"},
    {"centschbka", "NewCenturySchlbk"},
    {"newyork", "NewCenturySchlbk"},
    {"matrix", "Courier"},
    {"monaco", "Courier"},
    {"8x13", "Helvetica"},
    {"vt8x13", "Helvetica"},
    {"arial", "Helvetica"},
    {"arial-super", "Helvetica"},
    {"couriernew", "Courier"},
    {"fixedsys", "Helvetica-Bold"},
    {"mssansserif", "Helvetica"},
    {"msserif", "Times-Bold"},
    {"modern", "Helvetica-Narrow"},
    {"roman", "Times"},
    {"smallfonts", "Helvetica-Bold"},
    {"system", "Helvetica-Bold"},
    {"timesnewroman", "Times"},
    {"lucidabright", "Times"},
    {"lucidasans", "Helvetica"},
    {"lucida", "Helvetica"},
    {"lucidasanstypriter", "Courier"},
    {"lucidatypewriter", "Courier"},
};
// Adding or dropping a row without changing this count stops the build.
static_assert(sizeof kNameTable / sizeof kNameTable[0] == 37);

// The four suffixes are appended to the family as they stand, so a hyphen belongs to the suffix
// and an empty one leaves the bare name.
struct FamilyRow {
  const char *family, *regular, *bold, *italic, *boldItalic;
};
// The last two families already end in Bold, so their italic suffix has no hyphen: Helvetica-Bold
// and Oblique join to Helvetica-BoldOblique. Their bold suffix is empty for the same reason.
constexpr FamilyRow kFamilyTable[] = {
    {"Helvetica", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"Times", "-Roman", "-Bold", "-Italic", "-BoldItalic"},
    {"Courier", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"AvantGarde", "-Book", "-Demi", "-BookOblique", "-DemiOblique"},
    {"Helvetica-Narrow", "", "-Bold", "-Oblique", "-BoldOblique"},
    {"NewCenturySchlbk", "-Roman", "-Bold", "-Italic", "-BoldItalic"},
    {"Bookman", "-Light", "-Demi", "-LightItalic", "-DemiItalic"},
    {"Palatino", "-Roman", "-Bold", "-Italic", "-BoldItalic"},
    {"Symbol", "", "", "", ""},
    {"ZapfChancery", "-MediumItalic", "-MediumItalic", "-MediumItalic", "-MediumItalic"},
    {"ZapfDingbats", "", "", "", ""},
    {"Helvetica-Bold", "", "", "Oblique", "Oblique"},
    {"Times-Bold", "", "", "Italic", "Italic"},
};

// The font name and outline string written last.
std::string gCachedName, gCachedOutline;
}  // namespace

// An empty name equals no family name, so the next PSAssignFontNamed writes its line even for the
// font it wrote last.
void PSClearFontCache(void) {
  gCachedName.clear();
  gCachedOutline.clear();
}

// Takes a length-prefixed name and returns the key's length. The buffer must hold 256 bytes, for
// 255 characters and the closing zero; a null name gives an empty key.
int32 PSFontKey(ConstPStr name, char *buffer) {
  int32 length = 0;
  for (int32 i = 1; name && i <= name[0]; ++i) {
    const uInt8 c = name[i];
    // Only spaces go; a hyphen stays, as in the key "arial-super".
    if (c == ' ') continue;
    buffer[length++] = char(std::tolower(c));
  }
  buffer[length] = 0;
  return length;
}

// On entry length counts the input bytes, on success the escaped ones without the closing zero.
// The caller owns the returned block; when it cannot be made the result is null and length is
// unchanged.
UPtr PSEscapeString(const uInt8 *bytes, int32 *length) {
  const int32 in = *length;
  // The worst case is a backslash and three octal digits for every byte, plus the closing zero.
  UPtr out = AZNewPtr(in * 4 + 1);
  if (!out) return nullptr;
  int32 n = 0;
  for (int32 i = 0; i < in; ++i) {
    const uInt8 c = bytes[i];
    if (c == '(' || c == ')' || c == '\\') {
      out[n++] = '\\';
      out[n++] = c;
    } else if (c == '\t') {
      out[n++] = ' ';
    } else if (c >= 0x80) {
      // Three octal digits, top two bits first: 0xE9 becomes \351.
      out[n++] = '\\';
      out[n++] = uInt8('0' + (c >> 6));
      out[n++] = uInt8('0' + (c >> 3 & 7));
      out[n++] = uInt8('0' + (c & 7));
    } else {
      out[n++] = c;
    }
  }
  out[n] = 0;
  *length = n;
  return out;
}

// Arial with a positive weight and the italic bit gives the key "arial", the family Helvetica and
// the suffix -BoldOblique.
void PSAssignFontNamed(ConstPStr faceName, int32 size, int32 style, int32 weight, bool western) {
  char key[260];
  PSFontKey(faceName, key);
  const char *family = "Helvetica";
  for (const NameRow &row : kNameTable)
    if (strcmp(row.key, key) == 0) {
      family = row.family;
      break;
    }
  const char *suffix = "";
  for (const FamilyRow &row : kFamilyTable)
    if (strcmp(row.family, family) == 0) {
      // Any weight above zero counts as bold; there are no steps between.
      const bool italic = (style & kFontItalic) != 0, bold = weight > 0;
      suffix = bold ? (italic ? row.boldItalic : row.bold) : (italic ? row.italic : row.regular);
      break;
    }
  std::string name = std::string(family) + suffix;
  char outline[40];
  if (style & kFontOutline)
    SPrintf(outline, "(-Outline%ld)", long(size));
  else
    SPrintf(outline, "()");
  if (name == gCachedName && gCachedOutline == outline) return;
  gCachedName = name;
  gCachedOutline = outline;
  if (western) name += "-ISO";
  // Western Arial, plain, at size 12 comes out as "/Helvetica-ISO () 12 AssignFont"; with the
  // outline style the parentheses hold -Outline12.
  PSWriteF("/%s %s %ld AssignFont%s", name.c_str(), outline, long(size), kPSLineEnd);
}

void PSAssignFont(FontIndex font) {
  uInt8 name[256] = {0};
  int16 size = 0;
  int32 style = 0, weight = 0;
  (void)TGetFontInfo(font, name, &size, &style, &weight);
  // A one-character name of 0, 1 or 2 is no face name and would match no key, so GetRealName is
  // asked for one before the lookup.
  if (name[0] == 1 && name[1] >= '0' && name[1] <= '2') GetRealName(font, name);
  // A font whose character set is not western keeps its own encoding.
  const FontEntry *entry = FontEntryAt(font);
  // A font without a table entry counts as western.
  const bool western = !entry || !(entry->flags & kFontFlagNotWestern);
  PSAssignFontNamed(name, size, style, weight, western);
}
