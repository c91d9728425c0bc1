// Item specifications, shortcut texts and mnemonic names of menu items.
#include "ui/menus/menu_item_text.h"

#include <cstring>

#include "zr/app.h"
#include "zr/strings.h"
#include "zr/text.h"

namespace {
// Converts between the written and the shown forms of menu items: specifications into name, tag
// and shortcut, shortcuts into display text, and marked names into plain ones with a mnemonic
// position. Strings are Pascal strings, a length byte and at most 255 bytes. The key codes that
// ParseMenuItemSpec takes from kSpecKeys are the ones MakeShortcutText uses to pick a key's name,
// and kMenuKeyChar lies just past them to mean an ordinary character.
struct SpecToken {
  const char *text;
  int32 value;
};
// Both lists are in byte order: they are searched by halving.
constexpr SpecToken kSpecModifiers[] = {{"Caps", kMenuModCaps},  {"Cmd", kMenuModCmd}, {"Ctrl", kMenuModCtrl},
                                        {"Mk", kMenuModMenuKey}, {"Opt", kMenuModOpt}, {"Shift", kMenuModShift}};
// Byte order puts "vkF10" to "vkF12" before "vkF2". An entry added in numeric order instead could
// be missed by the search.
constexpr SpecToken kSpecKeys[] = {
    {"vkBreak", 3},  {"vkDelete", 9}, {"vkDown", 5},      {"vkEnd", 11},    {"vkEnter", 2}, {"vkF1", 15},
    {"vkF10", 24},   {"vkF11", 25},   {"vkF12", 26},      {"vkF2", 16},     {"vkF3", 17},   {"vkF4", 18},
    {"vkF5", 19},    {"vkF6", 20},    {"vkF7", 21},       {"vkF8", 22},     {"vkF9", 23},   {"vkHome", 10},
    {"vkInsert", 8}, {"vkLeft", 6},   {"vkPageDown", 13}, {"vkPageUp", 12}, {"vkRight", 7}, {"vkUp", 4}};

// The value of the token (length bytes) in the sorted list, or -1.
template <size_t N>
int32 FindSpecToken(const SpecToken (&list)[N], const uInt8 *token, int32 length) {
  size_t lo = 0, hi = N;
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const char *name = list[mid].text;
    const int32 nameLength = int32(std::strlen(name));
    // The common length is compared first, then the shorter name sorts first: "vkF1" against
    // "vkF10" gives 4 - 5 = -1. Case matters.
    int32 cmp = std::memcmp(token, name, size_t(length < nameLength ? length : nameLength));
    if (cmp == 0) cmp = length - nameLength;
    if (cmp == 0) return list[mid].value;
    if (cmp < 0) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

// A null target is skipped, which is what makes the name and tag outputs optional. The target must
// not overlap the source bytes.
void SetPStr(PStr out, const uInt8 *bytes, int32 length) {
  if (!out) return;
  if (length > 255) length = 255;
  out[0] = uInt8(length);
  if (length > 0) std::memcpy(out + 1, bytes, size_t(length));
}

void AppendPStr(PStr out, ConstPStr more) { (void)PStrCat(out, more); }
}  // namespace

// "Save:sv:S" gives name "Save", tag "sv", character "S", key code 27 and modifiers 32;
// "Open::Ctrl+vkF5" gives an empty tag, key code 19 and modifiers 16.
void ParseMenuItemSpec(ConstPStr spec, PStr name, PStr tag, int32 *character, int32 *keyCode, int32 *modifiers,
                       int32 *extra) {
  const uInt8 *s = spec + 1;
  int32 n = spec[0];
  if (n > 0 && s[n - 1] == '*') --n;
  int32 chr = 0, code = 0, mods = 0;

  int32 i = 0;
  while (i < n && s[i] != ':') ++i;
  SetPStr(name, s, i);
  // With no colon left, the start falls on the end of the text, so the tag and the shortcut come
  // out empty.
  int32 tagStart = i < n ? i + 1 : n;
  int32 j = tagStart;
  while (j < n && s[j] != ':') ++j;
  SetPStr(tag, s + tagStart, j - tagStart);

  int32 k = j < n ? j + 1 : n;
  while (k < n) {
    // In "Ctrl++" the first token ends at the first "+", which is skipped as a separator, so the
    // second one arrives here.
    if (s[k] == '+') {
      // A "+" directly after a "+" (or at the start) is the character itself.
      chr = '+';
      code = kMenuKeyChar;
      ++k;
      continue;
    }
    int32 end = k;
    while (end < n && s[end] != '+') ++end;
    const int32 length = end - k;
    if (length == 1) {
      chr = ToUpper(s[k]) & 0xFF;
      code = kMenuKeyChar;
    } else {
      // Key names are tried before modifiers, and a token in neither list is ignored. Modifiers
      // add up, while a later key replaces an earlier one.
      int32 value = FindSpecToken(kSpecKeys, s + k, length);
      if (value >= 0) {
        code = value;
      } else if ((value = FindSpecToken(kSpecModifiers, s + k, length)) >= 0) {
        mods |= value;
      }
    }
    k = end < n ? end + 1 : n;
  }
  // A plain character (or Shift with one) is typed with the menu key.
  if (chr != 0 && (mods == 0 || mods == kMenuModShift)) mods |= kMenuModMenuKey;
  if (character) *character = chr;
  if (keyCode) *keyCode = code;
  if (modifiers) *modifiers = mods;
  if (extra) *extra = 0;
}

void MakeShortcutText(int32 character, int32 keyCode, int32 modifiers, PStr out) {
  out[0] = 0;
  uInt8 text[256];
  // Either modifier shows the same single "Ctrl+" text. The Opt and Cmd bits add nothing to the
  // text.
  if (modifiers & (kMenuModCtrl | kMenuModMenuKey)) {
    (void)GetAppIndString(62, text, reinterpret_cast<ConstPStr>("\5Ctrl+"));
    AppendPStr(out, text);
  }
  if (modifiers & kMenuModShift) {
    (void)GetAppIndString(64, text, reinterpret_cast<ConstPStr>("\6Shift+"));
    AppendPStr(out, text);
  }
  if (modifiers & kMenuModCaps) {
    (void)GetAppIndString(65, text, reinterpret_cast<ConstPStr>("\5Caps+"));
    AppendPStr(out, text);
  }
  // Key names start at string 33, so F5 with code 19 is string 52. Code 27 falls through to the
  // character.
  if (keyCode >= 0 && keyCode <= 26) {
    (void)GetAppIndString(33 + keyCode, text, nullptr);
    AppendPStr(out, text);
  } else {
    const uInt8 c[2] = {1, uInt8(ToUpper(character & 0xFF))};
    AppendPStr(out, c);
  }
}

int32 ParseMenuItemName(ConstPStr source, PStr out, FontIndex font) {
  const uInt8 *s = source + 1;
  const int32 n = source[0];
  out[0] = 0;
  // Bytes past 255 are dropped so the length byte cannot wrap; a 255-byte name with an "@" mark
  // would otherwise grow to 256.
  auto put = [out](uInt8 c) {
    if (out[0] < 255) out[++out[0]] = c;
  };
  if (n >= 2 && s[0] == '_' && s[1] == '_') {
    SetPStr(out, s + 2, n - 2);
    return 0;
  }
  int32 mnemonic = 0;
  bool marked = false;
  int32 i = 0;
  while (i < n) {
    // Stepping by whole characters keeps the second byte of a double-byte character from being
    // taken for a mark.
    const int32 next = TNextCharPos(s, i, font);
    // The first mark counts, and later ones are copied as text, as is a mark at the very end.
    // "Save _As" gives "Save As" with mnemonic 6, and "Open@O" gives "Open(O)", also with 6.
    if (next - i == 1 && !marked && (s[i] == '_' || s[i] == '@') && i + 1 < n) {
      marked = true;
      const int32 after = TNextCharPos(s, i + 1, font);
      if (s[i] == '_') {
        mnemonic = out[0] + 1;
        for (int32 b = i + 1; b < after && b < n; ++b) put(s[b]);
      } else {
        put('(');
        mnemonic = out[0] + 1;
        for (int32 b = i + 1; b < after && b < n; ++b) put(s[b]);
        put(')');
      }
      i = after;
      continue;
    }
    for (int32 b = i; b < next && b < n; ++b) put(s[b]);
    i = next;
  }
  if (mnemonic > out[0]) mnemonic = 0;
  return mnemonic;
}
