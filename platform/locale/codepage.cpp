// Code-page tables.
//
// A page is described once, when it is first selected, by asking iconv
// about every byte and, for double-byte pages, every lead/trail pair:
//   - a byte that decodes alone to one code point is a single-byte
//     character; one that iconv calls incomplete is a lead byte;
//   - the Unicode case partner of each character (C.UTF-8 wide-character
//     case mapping) is encoded back into the page, and kept when it is a
//     character of the same byte length, so that converting text in place
//     never changes its length.
// Single bytes map through two 256-entry tables; the few double-byte
// characters that have a case partner (full-width Latin, Greek and
// Cyrillic in the East Asian pages) live in two small hash maps.
// The default page's tables are written out instead of asked of iconv.
// Built pages are kept for the life of the process, so a page pointer
// handed out once stays valid and lookups need no lock.
#include "platform/locale/codepage.h"

#include <iconv.h>
#include <locale.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/big_endian.h"

namespace platform {
namespace {

constexpr const char *kDefaultPage = "CP1252";

struct CodePage {
  std::string name;
  bool lead[256] = {};
  uint8_t upper[256];
  uint8_t lower[256];
  std::unordered_map<uint16_t, uint16_t> upper2;
  std::unordered_map<uint16_t, uint16_t> lower2;
};

// One iconv conversion of a whole input; the output bytes, or a negative
// errno value (EINVAL: the input ends inside a character).
class Converter {
 public:
  Converter(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  int Convert(const void *in, size_t inLength, uint8_t *out, size_t outSize) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char *inPtr = const_cast<char *>(static_cast<const char *>(in));
    char *outPtr = reinterpret_cast<char *>(out);
    size_t inLeft = inLength, outLeft = outSize;
    if (iconv(cd_, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) return -errno;
    // Flush any shift state; a page that needs one is not a plain page.
    if (iconv(cd_, nullptr, nullptr, &outPtr, &outLeft) == size_t(-1)) return -errno;
    return int(outSize - outLeft);
  }

 private:
  iconv_t cd_;
};

// Unicode case partners; without the C.UTF-8 locale only ASCII letters
// have partners.
locale_t CaseLocale() {
  static locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
  return locale;
}
uint32_t UnicodeUpper(uint32_t cp) {
  if (locale_t l = CaseLocale()) return uint32_t(towupper_l(wint_t(cp), l));
  return cp >= 'a' && cp <= 'z' ? cp - 0x20 : cp;
}
uint32_t UnicodeLower(uint32_t cp) {
  if (locale_t l = CaseLocale()) return uint32_t(towlower_l(wint_t(cp), l));
  return cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp;
}

class PageBuilder {
 public:
  explicit PageBuilder(const char *name) : decode_("UTF-32LE", name), encode_(name, "UTF-32LE") {}

  std::unique_ptr<CodePage> Build(const char *name) {
    if (!decode_.ok() || !encode_.ok()) return nullptr;
    auto page = std::make_unique<CodePage>();
    page->name = name;
    for (int b = 0; b < 256; ++b) page->upper[b] = page->lower[b] = uint8_t(b);
    for (int b = 0; b < 256; ++b) {
      uint8_t byte = uint8_t(b);
      uint32_t cp;
      int n = Decode(&byte, 1, &cp);
      if (n == -EINVAL) {
        page->lead[b] = true;
        if (!AddPairs(*page, byte)) return nullptr;
      } else if (n == 1) {
        page->upper[b] = SinglePartner(UnicodeUpper(cp), cp, byte);
        page->lower[b] = SinglePartner(UnicodeLower(cp), cp, byte);
      }
    }
    return page;
  }

 private:
  // Number of code points the bytes decode to (one stored in *cp), or a
  // negative errno value.
  int Decode(const uint8_t *bytes, size_t length, uint32_t *cp) {
    uint8_t out[16];
    int n = decode_.Convert(bytes, length, out, sizeof out);
    if (n < 0) return n;
    if (n != 4) return n / 4;
    *cp = uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
    return 1;
  }
  // The page bytes of one code point; their count, or 0.
  size_t Encode(uint32_t cp, uint8_t *out, size_t outSize) {
    uint8_t in[4] = {uint8_t(cp), uint8_t(cp >> 8), uint8_t(cp >> 16), uint8_t(cp >> 24)};
    int n = encode_.Convert(in, 4, out, outSize);
    return n > 0 ? size_t(n) : 0;
  }
  uint8_t SinglePartner(uint32_t partner, uint32_t cp, uint8_t byte) {
    uint8_t out[4];
    if (partner == cp || Encode(partner, out, sizeof out) != 1) return byte;
    return out[0];
  }
  void PairPartner(uint32_t partner, uint32_t cp, uint16_t pair, std::unordered_map<uint16_t, uint16_t> &map) {
    uint8_t out[4];
    if (partner == cp || Encode(partner, out, sizeof out) != 2) return;
    map[pair] = LoadBig16(out);
  }
  // Every character that starts with the lead byte. A pair that is still
  // incomplete means characters of three or more bytes: not supported.
  bool AddPairs(CodePage &page, uint8_t lead) {
    for (int trail = 1; trail < 256; ++trail) {
      uint8_t pair[2] = {lead, uint8_t(trail)};
      uint32_t cp;
      int n = Decode(pair, 2, &cp);
      if (n == -EINVAL) return false;
      if (n != 1) continue;
      uint16_t key = uint16_t(lead << 8 | trail);
      PairPartner(UnicodeUpper(cp), cp, key, page.upper2);
      PairPartner(UnicodeLower(cp), cp, key, page.lower2);
    }
    return true;
  }

  Converter decode_;
  Converter encode_;
};

// The default page as the builder makes it from the system's converter
// and the C.UTF-8 case mapping, written out so that a start loads no
// converter library for it: the ASCII letters, the pairs at 0x8A/0x9A,
// 0x8C/0x9C, 0x8E/0x9E and 0x9F/0xFF, and 0xC0-0xDE (but 0xD7) with
// 0xE0-0xFE (but 0xF7). 0xB5 and 0xDF have no partner in the page.
std::unique_ptr<CodePage> DefaultPage() {
  auto page = std::make_unique<CodePage>();
  page->name = kDefaultPage;
  for (int b = 0; b < 256; ++b) page->upper[b] = page->lower[b] = uint8_t(b);
  auto pair = [&page](int capital, int small) {
    page->upper[small] = uint8_t(capital);
    page->lower[capital] = uint8_t(small);
  };
  for (int b = 'A'; b <= 'Z'; ++b) pair(b, b + 0x20);
  for (int b = 0xC0; b <= 0xDE; ++b)
    if (b != 0xD7) pair(b, b + 0x20);
  pair(0x8A, 0x9A);
  pair(0x8C, 0x9C);
  pair(0x8E, 0x9E);
  pair(0x9F, 0xFF);
  return page;
}

std::mutex gBuildLock;
std::vector<std::unique_ptr<CodePage>> gBuilt;  // under gBuildLock
std::atomic<const CodePage *> gActive{nullptr};

const CodePage *FindOrBuild(const char *name) {
  std::lock_guard<std::mutex> hold(gBuildLock);
  for (const auto &page : gBuilt)
    if (page->name == name) return page.get();
  std::unique_ptr<CodePage> page =
      std::strcmp(name, kDefaultPage) == 0 ? DefaultPage() : PageBuilder(name).Build(name);
  if (!page) return nullptr;
  gBuilt.push_back(std::move(page));
  return gBuilt.back().get();
}

// Identity tables with ASCII case, for a system without the default page's
// converter.
const CodePage &AsciiPage() {
  static const CodePage page = [] {
    CodePage p;
    p.name = "ASCII";
    for (int b = 0; b < 256; ++b) {
      p.upper[b] = uint8_t(b >= 'a' && b <= 'z' ? b - 0x20 : b);
      p.lower[b] = uint8_t(b >= 'A' && b <= 'Z' ? b + 0x20 : b);
    }
    return p;
  }();
  return page;
}

const CodePage &Active() {
  const CodePage *page = gActive.load(std::memory_order_acquire);
  if (page) return *page;
  const CodePage *initial = FindOrBuild(kDefaultPage);
  if (!initial) initial = &AsciiPage();
  const CodePage *expected = nullptr;
  gActive.compare_exchange_strong(expected, initial, std::memory_order_acq_rel);
  return *gActive.load(std::memory_order_acquire);
}

size_t CharLength(const CodePage &page, const uint8_t *text, size_t remaining) {
  return page.lead[text[0]] && remaining >= 2 && text[1] != 0 ? 2 : 1;
}

uint32_t MapCharacter(uint32_t c, const uint8_t (&single)[256],
                      const std::unordered_map<uint16_t, uint16_t> &pairs, const CodePage &page) {
  if (c <= 0xFF) return page.lead[c] ? c : single[c];
  if (c > 0xFFFF || !page.lead[c >> 8]) return c;
  auto it = pairs.find(uint16_t(c));
  return it == pairs.end() ? c : it->second;
}

void MapBuffer(uint8_t *bytes, size_t length, const uint8_t (&single)[256],
               const std::unordered_map<uint16_t, uint16_t> &pairs, const CodePage &page) {
  for (size_t i = 0; i < length;) {
    if (CharLength(page, bytes + i, length - i) == 2) {
      // A double-byte character's number is its lead byte, then its trail byte.
      auto it = pairs.find(LoadBig16(bytes + i));
      if (it != pairs.end()) StoreBig16(bytes + i, it->second);
      i += 2;
    } else {
      bytes[i] = single[bytes[i]];
      ++i;
    }
  }
}

}  // namespace

bool CodePageSelect(const char *name) {
  const CodePage *page = FindOrBuild(name);
  if (!page) return false;
  gActive.store(page, std::memory_order_release);
  return true;
}

uint32_t CodePageUpper(uint32_t c) {
  const CodePage &page = Active();
  return MapCharacter(c, page.upper, page.upper2, page);
}
uint32_t CodePageLower(uint32_t c) {
  const CodePage &page = Active();
  return MapCharacter(c, page.lower, page.lower2, page);
}

void CodePageUpperBuf(uint8_t *bytes, size_t length) {
  const CodePage &page = Active();
  MapBuffer(bytes, length, page.upper, page.upper2, page);
}
void CodePageLowerBuf(uint8_t *bytes, size_t length) {
  const CodePage &page = Active();
  MapBuffer(bytes, length, page.lower, page.lower2, page);
}

size_t CodePageCharLength(const uint8_t *text, size_t remaining) { return CharLength(Active(), text, remaining); }

const char *CodePageName() { return Active().name.c_str(); }

}  // namespace platform
