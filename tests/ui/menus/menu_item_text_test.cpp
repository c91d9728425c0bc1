// Item specifications, shortcut texts and mnemonic names.
#include "ui/menus/menu_item_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_setup.h"
#include "zr/fonts.h"

namespace {
std::string P(const uInt8 *p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }

std::basic_string<uInt8> MakeP(const std::string &s) {
  std::basic_string<uInt8> p(1, uInt8(s.size()));
  p.append(s.begin(), s.end());
  return p;
}

struct SpecCase {
  const char *spec;
  const char *name;
  const char *tag;
  int32 character;
  int32 keyCode;
  int32 modifiers;
};

TEST(MenuItemSpec, SplitsNameTagAndShortcut) {
  const SpecCase cases[] = {
      {"Open:open:Ctrl+O", "Open", "open", 'O', 27, 16},
      {"Save:save:S", "Save", "save", 'S', 27, 32},  // a plain character is typed with the menu key
      {"Zoom:zoom:Ctrl++", "Zoom", "zoom", '+', 27, 16},
      {"Find:find:Shift+f", "Find", "find", 'F', 27, 2 | 32},
      {"Run:run:Ctrl+Shift+R", "Run", "run", 'R', 27, 16 | 2},
      {"Help:help:vkF1", "Help", "help", 0, 15, 0},  // a named key alone gets no menu key
      {"Next:next:Opt+vkPageDown", "Next", "next", 0, 13, 1},
      {"Stop:stop:Mk+vkBreak", "Stop", "stop", 0, 3, 32},
      {"Last:last:vkF12", "Last", "last", 0, 26, 0},
      {"Up:up:Caps+Cmd+vkUp", "Up", "up", 0, 4, 4 | 8},
      {"Starred:star:Ctrl+X*", "Starred", "star", 'X', 27, 16},  // the trailing star is dropped
      {"Plain", "Plain", "", 0, 0, 0},
      {"Tagged:only", "Tagged", "only", 0, 0, 0},
      {"Odd:odd:Alt+vkNope", "Odd", "odd", 0, 0, 0},      // unknown tokens are ignored
      {"Case:case:ctrl+K", "Case", "case", 'K', 27, 32},  // token names are matched exactly
  };
  for (const SpecCase &c : cases) {
    SCOPED_TRACE(c.spec);
    uInt8 name[256], tag[256];
    int32 character = -1, keyCode = -1, modifiers = -1, extra = -1;
    ParseMenuItemSpec(MakeP(c.spec).data(), name, tag, &character, &keyCode, &modifiers, &extra);
    EXPECT_EQ(P(name), c.name);
    EXPECT_EQ(P(tag), c.tag);
    EXPECT_EQ(character, c.character);
    EXPECT_EQ(keyCode, c.keyCode);
    EXPECT_EQ(modifiers, c.modifiers);
    EXPECT_EQ(extra, 0);
  }
}

TEST(MenuItemSpec, NullOutputsAreSkipped) {
  int32 modifiers = 0;
  ParseMenuItemSpec(MakeP("A:b:Ctrl+Q").data(), nullptr, nullptr, nullptr, nullptr, &modifiers, nullptr);
  EXPECT_EQ(modifiers, 16);
}

TEST(MenuShortcutText, DefaultTexts) {
  // Without the application's strings the defaults stand and named keys
  // have no text.
  struct Case {
    int32 character, keyCode, modifiers;
    const char *text;
  } const cases[] = {
      {'q', 27, 32, "Ctrl+Q"}, {'q', 27, 16, "Ctrl+Q"},
      {0, 15, 2, "Shift+"},    {'a', 27, 2 | 4 | 16, "Ctrl+Shift+Caps+A"},
      {'+', 27, 0, "+"},
  };
  for (const Case &c : cases) {
    uInt8 out[256];
    MakeShortcutText(c.character, c.keyCode, c.modifiers, out);
    EXPECT_EQ(P(out), c.text) << c.character << " " << c.keyCode << " " << c.modifiers;
  }
}

TEST(MenuItemName, MnemonicMarks) {
  EnsureFontManager();
  const FontIndex font = TNewFont(reinterpret_cast<ConstPStr>("\6ZrTest"), 10, 0, 0);
  struct Case {
    const char *source;
    const char *shown;
    int32 mnemonic;
  } const cases[] = {
      {"E_xit", "Exit", 2},
      {"Save @As", "Save (A)s", 7},
      {"__Literal_name", "Literal_name", 0},
      {"_Open", "Open", 1},
      {"One_Two_Three", "OneTwo_Three", 4},  // only the first mark counts
      {"A@b_c", "A(b)_c", 3},
      {"Plain", "Plain", 0},
      {"End_", "End_", 0},  // a mark with nothing after it is kept as it stands
      {"", "", 0},
  };
  for (const Case &c : cases) {
    uInt8 out[256];
    EXPECT_EQ(ParseMenuItemName(MakeP(c.source).data(), out, font), c.mnemonic) << c.source;
    EXPECT_EQ(P(out), c.shown) << c.source;
  }
  TDisposeFont(font);
}
}  // namespace
