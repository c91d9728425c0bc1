// The locale's names reach the engine's code page through a converter only
// when one of them needs it: plain ASCII names open none, and a locale
// read opens at most one. Every converter the engine opens passes through
// the counter below.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <atomic>
#include <string>

#include "platform/locale/locale.h"

namespace {
std::atomic<int> gConvertersOpened{0};
}  // namespace

extern "C" iconv_t iconv_open(const char *to, const char *from) {
  using Open = iconv_t (*)(const char *, const char *);
  static const Open next = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "iconv_open"));
  ++gConvertersOpened;
  return next(to, from);
}

namespace {
TEST(LocaleTextConverter, AsciiNamesOpenNoConverter) {
  for (const char *name : {"C", "C.UTF-8"}) {
    platform::LocaleTexts texts;
    const int before = gConvertersOpened;
    if (!platform::LocaleRead(name, texts)) {
      EXPECT_STRNE(name, "C") << "the C locale is always there";
      continue;
    }
    EXPECT_EQ(gConvertersOpened - before, 0) << name;
    EXPECT_EQ(texts.days[0], "Sunday") << name;
    EXPECT_EQ(texts.shortMonths[11], "Dec") << name;
    EXPECT_EQ(texts.am, "AM") << name;
    EXPECT_EQ(texts.decimalSymbol, ".") << name;
    EXPECT_EQ(texts.timeSeparator, ":") << name;
  }
}
}  // namespace
