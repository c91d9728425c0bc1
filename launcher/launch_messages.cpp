/*
 * Holds the launcher's messages in four languages and fills in their numbered inserts. A caller
 * fetches a pattern by language and message number, then formats it with a list of texts.
 * Formatting makes a single pass over the pattern, so a percent sign inside an inserted text is
 * copied and not expanded.
 */
#include "launcher/launch_messages.h"

namespace {

constexpr size_t kMessageLimit = 2047;

// The tables share one order, message number less one, and the same meaning for each insert
// number; a change to one must be made in all four.
const char *const kEnglish[4] = {
    "%1 requires a version %2 (or compatible) Zorrel Run-Time Engine.  Please contact the vendor of %3 to correct "
    "this problem.",
    "Unable to locate the Zorrel Run-Time Engine.\n\n%1",
    "System error %1!d! while loading the Zorrel Run-Time Engine (%2).\n\n%3",
    "The version %1 Zorrel Run-Time Engine (%2) is not compatible with %3.\n\n%4",
};

const char *const kGerman[4] = {
    "%1 erfordert eine Version %2 (oder eine kompatible) der Zorrel Runtime-Engine.  Nehmen Sie bitte mit dem "
    "Verkäufer von %3 Kontakt auf, um dieses Problem zu beheben.",
    "Zorrel Runtime-Engine \n\n%1 konnte nicht gefunden werden.",
    "Systemfehler %1!d! beim Laden der Zorrel Runtime-Engine (%2).\n\n%3",
    "Die Version %1 der Zorrel Runtime-Engine (%2) ist mit %3 nicht kompatibel.\n\n%4",
};

const char *const kFrench[4] = {
    "%1 requiert la version %2 (ou compatible) du moteur d'exécution de Zorrel. Veuillez contacter le vendeur de "
    "%3 pour résoudre ce problème.",
    "Impossible de trouver le moteur d'exécution de Zorrel.\n\n%1",
    "Une erreur système %1!d! s'est produite lors du chargement du moteur d'exécution de Zorrel (%2).\n\n%3",
    "La version %1 du moteur d'exécution de Zorrel (%2) n'est pas compatible avec %3.\n\n%4",
};

// The Japanese texts write katakana in their half-width forms.
const char *const kJapanese[4] = {
    "%1 はﾊﾞｰｼﾞｮﾝ %2 (または互換のﾊﾞｰｼﾞｮﾝの) Zorrel ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝが必要です。この問題を解決するには%3 の製造元へご連絡下さい。",
    "Zorrel ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝが見つかりませんでした。\n\n%1",
    "ｼｽﾃﾑｴﾗｰ： %1!d! がZorrel ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝのﾛｰﾄﾞ中に発生しました (%2)。\n\n%3",
    "ﾊﾞｰｼﾞｮﾝ %1 Zorrel ﾗﾝﾀｲﾑ ｴﾝｼﾞﾝ (%2)は%3と互換性がありません。\n\n%4",
};

const char *const *TableOf(unsigned languageId) {
  // The low ten bits are the primary language and the rest the regional variant, so 0x0407 and
  // 0x0C07 both give 0x07, German.
  switch (languageId & 0x3FF) {
    case 0x07: return kGerman;
    case 0x0C: return kFrench;
    case 0x11: return kJapanese;
    default: return kEnglish;
  }
}

}  // namespace

int GetLaunchMessageTable(unsigned languageId, int number, std::string *text) {
  // An unknown number returns 0 and leaves *text as it was.
  if (number < kLaunchMsgRequires || number > kLaunchMsgIncompatible) return 0;
  *text = TableOf(languageId)[number - 1];
  return int(text->size());
}

std::string FormatLaunchMessage(const std::string &pattern, const std::vector<std::string> &inserts) {
  std::string out;
  // The limit is checked before each step, so one long insert can still overshoot it; the resize
  // at the end cuts that off.
  for (size_t i = 0; i < pattern.size() && out.size() < kMessageLimit; ++i) {
    const char c = pattern[i];
    if (c != '%' || i + 1 == pattern.size()) {
      out += c;
      continue;
    }
    const char next = pattern[i + 1];
    if (next == '%') {
      out += '%';
      ++i;
      continue;
    }
    // The percent sign stays as text, and the character after it is handled in the next round.
    if (next < '1' || next > '9') {
      out += c;
      continue;
    }
    const size_t index = size_t(next - '1');
    i += 1;
    // A format between exclamation marks.
    if (i + 1 < pattern.size() && pattern[i + 1] == '!') {
      const size_t close = pattern.find('!', i + 2);
      // In "%1!d!" the digit is at 1 and the marks at 2 and 4, so i moves to 4 and the format is
      // dropped. Without a closing mark the first one is kept as text.
      if (close != std::string::npos) i = close;
    }
    // A number beyond the list writes nothing.
    if (index < inserts.size()) out += inserts[index];
  }
  if (out.size() > kMessageLimit) out.resize(kMessageLimit);
  return out;
}
