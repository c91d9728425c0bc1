// Date and time pictures: the picture is cut into fields (runs of one
// picture letter) and literal text (other characters and quoted text);
// each field is expanded from the time and the locale's names.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/locale/locale.h"

namespace platform {
namespace {
// Tokenize turns a picture into a token list that serves both entry points. LocaleFormatPicture
// may first thin the list with DropSeconds, then joins the literal texts and the output of Expand
// in order; LocaleTimeSeparator only reads the order of the tokens. Neighbouring literal
// characters share one token, quoted or not, so DropSeconds and LocaleTimeSeparator need to look
// at just one token beside a field.
struct Token {
  bool field;
  char letter;  // fields: the letter
  int run;      // fields: how many
  std::string text;  // literal text
};

// The kind decides: M in a time picture and m in a date picture are literal text.
bool IsFieldLetter(char c, PictureKind kind) {
  if (kind == PictureKind::kDate) return c == 'd' || c == 'M' || c == 'y' || c == 'g';
  return c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't';
}

std::vector<Token> Tokenize(const char *picture, PictureKind kind) {
  std::vector<Token> tokens;
  auto literal = [&](char c) {
    if (tokens.empty() || tokens.back().field) tokens.push_back({false, 0, 0, std::string()});
    tokens.back().text += c;
  };
  for (const char *p = picture; *p;) {
    if (*p == '\'') {
      ++p;
      if (*p == '\'') {  // '' is a quote
        literal('\'');
        ++p;
        continue;
      }
      // A quote that is never closed takes the rest of the picture as literal text.
      while (*p) {
        if (*p == '\'' && p[1] == '\'') {
          literal('\'');
          p += 2;
        } else if (*p == '\'') {
          ++p;
          break;
        } else {
          literal(*p++);
        }
      }
      continue;
    }
    if (IsFieldLetter(*p, kind)) {
      const char c = *p;
      int run = 0;
      while (*p == c) ++p, ++run;
      tokens.push_back({true, c, run, std::string()});
      continue;
    }
    literal(*p++);
  }
  return tokens;
}

// Leaves out the seconds and the literal text that separates them from
// the field before.
void DropSeconds(std::vector<Token> &tokens) {
  // After an erase the next token slides into place i, so i advances only past tokens that stay.
  // HH:mm:ss loses token 4 (ss), then token 3 (the second colon), which leaves HH:mm.
  for (size_t i = 0; i < tokens.size();) {
    if (tokens[i].field && tokens[i].letter == 's') {
      tokens.erase(tokens.begin() + long(i));
      if (i > 0 && !tokens[i - 1].field) {
        tokens.erase(tokens.begin() + long(i - 1));
        --i;
      }
    } else {
      ++i;
    }
  }
}

std::string Number(int value, bool twoDigits) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, twoDigits ? "%02d" : "%d", value);
  return buffer;
}

std::string Expand(const Token &f, const PictureTime &t) {
  const LocaleTexts &names = LocaleGet();
  // The second modulo brings negative days into 0 to 6: -1 becomes 6.
  const int wday = ((t.weekDay % 7) + 7) % 7;
  // A month outside 1 to 12 takes the first name, which keeps the index in range; the numeric
  // forms print it unchanged.
  const int month = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
  switch (f.letter) {
    case 'd':
      if (f.run >= 4) return names.days[wday];
      if (f.run == 3) return names.shortDays[wday];
      return Number(t.day, f.run == 2);
    case 'M':
      if (f.run >= 4) return names.months[month];
      if (f.run == 3) return names.shortMonths[month];
      return Number(t.month, f.run == 2);
    case 'y':
      if (f.run >= 3) return Number(t.year, false);
      return Number(t.year % 100, f.run == 2);
    case 'h': {
      // Hours 0 and 12 both show as 12, and 13 as 1.
      const int h12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
      return Number(h12, f.run >= 2);
    }
    case 'H': return Number(t.hour, f.run >= 2);
    case 'm': return Number(t.minute, f.run >= 2);
    case 's': return Number(t.second, f.run >= 2);
    case 't': {
      const std::string &designator = t.hour < 12 ? names.am : names.pm;
      return f.run == 1 ? designator.substr(0, 1) : designator;
    }
    default: return std::string();  // era: none on this platform
  }
}
}  // namespace

std::string LocaleTimeSeparator(const char *timePicture) {
  const std::vector<Token> tokens = Tokenize(timePicture, PictureKind::kTime);
  for (size_t i = 0; i + 2 < tokens.size(); ++i) {
    if (!tokens[i].field || (tokens[i].letter != 'h' && tokens[i].letter != 'H')) continue;
    const Token &between = tokens[i + 1], &minute = tokens[i + 2];
    // The first hour field with two tokens after it settles the answer, even when that answer is
    // empty.
    return !between.field && minute.field && minute.letter == 'm' ? between.text : std::string();
  }
  return std::string();
}

bool LocaleFormatPicture(const char *picture, PictureKind kind, bool noSeconds, const PictureTime &t, char *out,
                         size_t size) {
  std::vector<Token> tokens = Tokenize(picture, kind);
  if (noSeconds) DropSeconds(tokens);
  std::string text;
  for (const Token &token : tokens) text += token.field ? Expand(token, t) : token.text;
  // The size counts the closing NUL: HH:mm needs 6 bytes. When the text does not fit, out is left
  // untouched.
  if (text.size() + 1 > size) return false;
  text.copy(out, text.size());
  out[text.size()] = '\0';
  return true;
}
}  // namespace platform
