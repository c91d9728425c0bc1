// Character sets, their code pages, and text decoded to characters.
//
// A font's character set decides the code page its A calls read. Each page
// is turned into tables once, by asking iconv about every byte and, for the
// double-byte pages, every lead and trail pair; decoding is then lookups
// alone. A byte the page does not define stands for the character of its
// own value, so no text is lost to a page that lacks a character.
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/font_internal.h"
#include "platform/locale/codepage.h"

namespace platform::font_detail {
namespace {
struct CharsetRow {
  uint8_t charset;
  uint32_t codePage;
  uint32_t codePageBit;  // OS/2 ulCodePageRange1
  const char *script;
};

constexpr CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 1u << 0, "Western"},          {EASTEUROPE_CHARSET, 1250, 1u << 1, "Central European"},
    {RUSSIAN_CHARSET, 1251, 1u << 2, "Cyrillic"},      {GREEK_CHARSET, 1253, 1u << 3, "Greek"},
    {TURKISH_CHARSET, 1254, 1u << 4, "Turkish"},       {HEBREW_CHARSET, 1255, 1u << 5, "Hebrew"},
    {ARABIC_CHARSET, 1256, 1u << 6, "Arabic"},         {BALTIC_CHARSET, 1257, 1u << 7, "Baltic"},
    {VIETNAMESE_CHARSET, 1258, 1u << 8, "Vietnamese"}, {THAI_CHARSET, 874, 1u << 16, "Thai"},
    {SHIFTJIS_CHARSET, 932, 1u << 17, "Japanese"},     {GB2312_CHARSET, 936, 1u << 18, "Chinese Simplified"},
    {HANGUL_CHARSET, 949, 1u << 19, "Korean"},         {CHINESEBIG5_CHARSET, 950, 1u << 20, "Chinese Traditional"},
    {JOHAB_CHARSET, 1361, 1u << 21, "Korean Johab"},   {SYMBOL_CHARSET, 42, 1u << 31, "Symbol"},
};
constexpr uint32_t kSymbolCodePage = 42;

const CharsetRow *RowOfCharset(uint8_t charset) {
  for (const CharsetRow &row : kCharsets)
    if (row.charset == charset) return &row;
  return nullptr;
}

struct DecodeTable {
  char32_t single[256];
  bool lead[256] = {};
  std::vector<char32_t> pairs;  // lead << 8 | trail; 0: not a character
};

// One character from iconv, or 0; `incomplete` when the bytes end inside
// one.
char32_t ConvertOne(iconv_t cd, const char *bytes, size_t length, bool *incomplete) {
  char32_t out[4] = {};
  char *in = const_cast<char *>(bytes);
  char *to = reinterpret_cast<char *>(out);
  size_t inLeft = length, outLeft = sizeof out;
  const size_t done = iconv(cd, &in, &inLeft, &to, &outLeft);
  const bool failed = done == size_t(-1);
  *incomplete = failed && errno == EINVAL;
  iconv(cd, nullptr, nullptr, &to, &outLeft);  // pages that hold a character back give it now
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  return !failed && sizeof out - outLeft == sizeof(char32_t) ? out[0] : 0;
}

std::string IconvName(uint32_t codePage) {
  if (codePage == 1361) return "JOHAB";
  return "CP" + std::to_string(codePage);
}

std::unique_ptr<DecodeTable> BuildTable(uint32_t codePage) {
  auto table = std::make_unique<DecodeTable>();
  for (int b = 0; b < 256; ++b) table->single[b] = char32_t(b);
  if (codePage == kSymbolCodePage) return table;
  iconv_t cd = iconv_open("UTF-32LE", IconvName(codePage).c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return table;
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    bool incomplete = false;
    if (const char32_t c = ConvertOne(cd, &byte, 1, &incomplete)) table->single[b] = c;
    table->lead[b] = incomplete;
    if (incomplete && table->pairs.empty()) table->pairs.assign(size_t(1) << 16, 0);
    if (!incomplete) continue;
    for (int t = 0; t < 256; ++t) {
      const char pair[2] = {byte, char(t)};
      table->pairs[size_t(b) << 8 | size_t(t)] = ConvertOne(cd, pair, 2, &incomplete);
    }
  }
  iconv_close(cd);
  return table;
}

// Tables are built once and kept for the run, so a pointer stays valid:
// each thread keeps the one it used last, as a line of text after another
// is mostly in the same page, and finds it again without the lock.
const DecodeTable &TableOf(uint32_t codePage) {
  thread_local uint32_t lastPage = 0;
  thread_local const DecodeTable *last = nullptr;
  if (last && lastPage == codePage) return *last;
  static std::mutex lock;
  static auto *tables = new std::unordered_map<uint32_t, std::unique_ptr<DecodeTable>>;
  std::lock_guard<std::mutex> hold(lock);
  std::unique_ptr<DecodeTable> &table = (*tables)[codePage];
  if (!table) table = BuildTable(codePage);
  lastPage = codePage;
  last = table.get();
  return *table;
}
}  // namespace

uint32_t ActiveCodePage() {
  const char *name = CodePageName();
  if (std::strncmp(name, "CP", 2) == 0) {
    char *end = nullptr;
    const unsigned long number = std::strtoul(name + 2, &end, 10);
    if (end != name + 2 && *end == '\0' && number > 0 && number < 65536) return uint32_t(number);
  }
  return 1252;
}

uint32_t CodePageOfCharset(uint8_t charset) {
  if (charset == DEFAULT_CHARSET) return ActiveCodePage();
  const CharsetRow *row = RowOfCharset(charset);
  return row ? row->codePage : 0;
}

uint8_t CharsetOfCodePage(uint32_t codePage) {
  for (const CharsetRow &row : kCharsets)
    if (row.codePage == codePage) return row.charset;
  return DEFAULT_CHARSET;
}

uint32_t CodePageBitOfCharset(uint8_t charset) {
  const CharsetRow *row = RowOfCharset(charset);
  return row ? row->codePageBit : 0;
}

const char *ScriptOfCharset(uint8_t charset) {
  const CharsetRow *row = RowOfCharset(charset);
  return row ? row->script : "";
}

std::vector<uint8_t> CharsetsOfBits(uint32_t bits) {
  std::vector<uint8_t> sets;
  for (const CharsetRow &row : kCharsets)
    if (bits & row.codePageBit) sets.push_back(row.charset);
  return sets;
}

void DecodeCodePage(uint32_t codePage, const char *text, size_t count, std::u32string *out) {
  const DecodeTable &table = TableOf(codePage);
  out->clear();
  out->reserve(count);
  const auto *bytes = reinterpret_cast<const uint8_t *>(text);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    if (table.lead[b] && i + 1 < count) {
      if (const char32_t c = table.pairs[size_t(b) << 8 | bytes[i + 1]]) {
        out->push_back(c);
        ++i;
        continue;
      }
    }
    out->push_back(table.single[b]);
  }
}

void DecodeUtf16(const char16_t *text, size_t count, std::u32string *out) {
  out->clear();
  out->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const char32_t unit = text[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      out->push_back(0x10000 + ((unit - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
      ++i;
    } else {
      out->push_back(unit >= 0xD800 && unit < 0xE000 ? char32_t(0xFFFD) : unit);
    }
  }
}

void DecodeUtf8(const std::string &text, std::u32string *out) {
  out->clear();
  const auto *s = reinterpret_cast<const uint8_t *>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const uint8_t b = s[i];
    const int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    char32_t c = length == 1 ? b : length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
    bool valid = length > 0 && i + size_t(length) <= n;
    for (int k = 1; valid && k < length; ++k) {
      valid = (s[i + size_t(k)] & 0xC0) == 0x80;
      c = c << 6 | (s[i + size_t(k)] & 0x3F);
    }
    out->push_back(valid ? c : char32_t(0xFFFD));
    i += valid ? size_t(length) : 1;
  }
}
}  // namespace platform::font_detail

namespace platform {
using namespace font_detail;

bool TranslateCharsetInfo(uint32_t source, CHARSETINFO *info, uint32_t flags) {
  if (!info) return false;
  const CharsetRow *row = nullptr;
  if (flags == TCI_SRCCHARSET) {
    row = source <= 0xFF ? RowOfCharset(uint8_t(source)) : nullptr;
  } else if (flags == TCI_SRCCODEPAGE) {
    for (const CharsetRow &r : kCharsets)
      if (r.codePage == source) row = &r;
  }
  if (!row) return false;
  *info = CHARSETINFO{};
  info->ciCharset = row->charset;
  info->ciACP = row->codePage;
  info->fs.fsCsb[0] = row->codePageBit;
  return true;
}

int GetLocaleInfoA(LCID locale, LCTYPE type, char *data, int size) {
  if ((locale != LOCALE_USER_DEFAULT && locale != LOCALE_SYSTEM_DEFAULT) || type != LOCALE_IDEFAULTANSICODEPAGE ||
      size < 0)
    return 0;
  char value[16];
  const int needed = std::snprintf(value, sizeof value, "%u", unsigned(ActiveCodePage())) + 1;
  if (size == 0) return needed;
  if (!data || size < needed) return 0;
  std::memcpy(data, value, size_t(needed));
  return needed;
}
}  // namespace platform
