// Cookie jars: staleness, sequence numbers, block growth, listing and a
// race between a holder of stale cookies and a thread that reuses their
// entries.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/engine_setup.h"
#include "zr/cookie_jar.h"
#include "zr/memory.h"

namespace {
class CookieJarTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void TearDown() override {
    for (CookieJar j : jars_) EXPECT_EQ(MCDisposeJar(j), 0);
  }
  CookieJar Jar(int32 infoSize) {
    CookieJar j = MCNewBigJar(infoSize);
    EXPECT_NE(j, nullptr);
    jars_.push_back(j);
    return j;
  }
  std::vector<CookieJar> jars_;
};

constexpr Cookie kIndexMask = 0xFFFFF;

TEST_F(CookieJarTest, StaleCookieIsDeadAfterItsEntryIsReused) {
  CookieJar jar = Jar(4);
  int32 a = 11, b = 22, out = -1;
  const Cookie old = MCNewCookie(jar, &a);
  ASSERT_NE(old, 0u);
  EXPECT_GE(old, 0x100000u);
  ASSERT_EQ(MCDisposeCookie(jar, old, &out), 0);
  EXPECT_EQ(out, 11);
  const Cookie fresh = MCNewCookie(jar, &b);
  EXPECT_EQ(fresh & kIndexMask, old & kIndexMask);  // freed entries are reused first
  EXPECT_NE(fresh >> 20, old >> 20);

  // Every operation on the stale cookie fails and leaves the new one alone.
  EXPECT_FALSE(MCIsACookie(jar, old));
  EXPECT_EQ(MCGetCookieInfo(jar, old, &out), 1);
  EXPECT_EQ(MCSetCookieInfo(jar, old, &a), 1);
  void *ptr = &out;
  EXPECT_EQ(MCGetCookieInfoPtr(jar, old, &ptr), 1);
  EXPECT_EQ(ptr, nullptr);
  EXPECT_EQ(MCDisposeCookie(jar, old, nullptr), 1);
  EXPECT_TRUE(MCIsACookie(jar, fresh));
  EXPECT_EQ(MCGetCookieInfo(jar, fresh, &out), 0);
  EXPECT_EQ(out, 22);
}

TEST_F(CookieJarTest, CookiesBelowTheSequenceBitsAreNeverLive) {
  CookieJar jar = Jar(4);
  const Cookie c = MCNewCookie(jar, nullptr);
  ASSERT_NE(c, 0u);
  EXPECT_FALSE(MCIsACookie(jar, c & kIndexMask));
  EXPECT_FALSE(MCIsACookie(jar, 0));
  EXPECT_FALSE(MCIsACookie(jar, c + (1u << 20)));  // right entry, wrong sequence
  EXPECT_FALSE(MCIsACookie(jar, c + 5000));        // entry in no block
}

TEST_F(CookieJarTest, NullJar) {
  int32 count = 7, info = 0;
  EXPECT_EQ(MCNewCookie(nullptr, &info), 0u);
  EXPECT_EQ(MCDisposeCookie(nullptr, 0x100000, nullptr), 1);
  EXPECT_EQ(MCGetCookieInfo(nullptr, 0x100000, &info), 1);
  EXPECT_EQ(MCSetCookieInfo(nullptr, 0x100000, &info), 1);
  EXPECT_FALSE(MCIsACookie(nullptr, 0x100000));
  EXPECT_EQ(MCJarSize(nullptr, &count), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(MCDisposeJar(nullptr), 0);
  UHandle list = nullptr;
  ASSERT_EQ(MCGetCookieList(nullptr, &list), 0);
  EXPECT_EQ(reinterpret_cast<int32 *>(*list)[0], 0);
  AZDisposeHandle(list);
}

TEST_F(CookieJarTest, SequencesRunFrom1To4095AndWrapTo1) {
  CookieJar jar = Jar(4);
  Cookie previous = MCNewCookie(jar, nullptr);
  MCDisposeCookie(jar, previous, nullptr);
  bool wrapped = false;
  for (int i = 0; i < 4100; ++i) {
    const Cookie c = MCNewCookie(jar, nullptr);
    const uInt32 s = c >> 20, p = previous >> 20;
    ASSERT_GE(s, 1u);
    ASSERT_LE(s, 4095u);
    if (p == 4095) {
      EXPECT_EQ(s, 1u);
      wrapped = true;
    } else {
      ASSERT_EQ(s, p + 1);
    }
    MCDisposeCookie(jar, c, nullptr);
    previous = c;
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(CookieJarTest, The1025thCookieOpensASecondBlockAndListsInIndexOrder) {
  CookieJar jar = Jar(4);
  std::vector<Cookie> cookies;
  for (int32 i = 0; i < 1025; ++i) {
    const Cookie c = MCNewCookie(jar, &i);
    ASSERT_EQ(c & kIndexMask, Cookie(i));
    cookies.push_back(c);
  }
  int32 info = 0;
  ASSERT_EQ(MCGetCookieInfo(jar, cookies[1024], &info), 0);
  EXPECT_EQ(info, 1024);
  MCDisposeCookie(jar, cookies[3], nullptr);

  int32 count = 5;  // added to, not replaced
  ASSERT_EQ(MCJarSize(jar, &count), 0);
  EXPECT_EQ(count, 5 + 1024);

  UHandle list = AZNewHandle(4);  // an existing handle is resized
  ASSERT_EQ(MCGetCookieList(jar, &list), 0);
  ASSERT_EQ(AZGetHandleSize(list), 4 * (1 + 1024));
  const int32 *words = reinterpret_cast<int32 *>(*list);
  EXPECT_EQ(words[0], 1024);
  cookies.erase(cookies.begin() + 3);
  for (int32 i = 0; i < 1024; ++i) ASSERT_EQ(Cookie(words[1 + i]), cookies[i]) << i;
  AZDisposeHandle(list);
}

// Every entry's information is read back from its own block and place,
// at the edges of blocks, for one-word and larger information; an index
// past the blocks made so far reads as dead and leaves the output alone.
TEST_F(CookieJarTest, ReadsFindEachEntryAtTheEdgesOfItsBlock) {
  struct Info {
    int32 words[3];
  };
  const int32 kMade = 2049;  // three blocks, the third holding one entry
  const int32 indexes[] = {0, 1, 1023, 1024, 1025, 2047, 2048};
  for (const int32 infoSize : {4, int32(sizeof(Info))}) {
    SCOPED_TRACE(infoSize);
    CookieJar jar = Jar(infoSize);
    std::vector<Cookie> cookies;
    for (int32 i = 0; i < kMade; ++i) {
      const Info info = {{i, ~i, 3 * i}};
      cookies.push_back(MCNewCookie(jar, &info));
      ASSERT_EQ(cookies.back() & kIndexMask, Cookie(i));
    }
    for (const int32 index : indexes) {
      SCOPED_TRACE(index);
      Info out = {{-1, -1, -1}};
      ASSERT_EQ(MCGetCookieInfo(jar, cookies[size_t(index)], &out), 0);
      EXPECT_EQ(out.words[0], index);
      if (infoSize == 4) {
        EXPECT_EQ(out.words[1], -1);
      } else {
        EXPECT_EQ(out.words[1], ~index);
        EXPECT_EQ(out.words[2], 3 * index);
      }
    }
    // The same sequence in the first entry of a fourth block, not made.
    const Cookie unmade = (cookies[0] & ~kIndexMask) | Cookie(3 * 1024);
    Info out = {{-1, -1, -1}};
    EXPECT_EQ(MCGetCookieInfo(jar, unmade, &out), 1);
    EXPECT_EQ(out.words[0], -1);
  }
}

TEST_F(CookieJarTest, AFullJarRefusesTheNextCookie) {
  CookieJar jar = Jar(0);
  Cookie last = 0;
  for (int32 i = 0; i < (1 << 20); ++i) {
    last = MCNewCookie(jar, nullptr);
    ASSERT_NE(last, 0u) << i;
  }
  EXPECT_EQ(last & kIndexMask, kIndexMask);
  EXPECT_EQ(MCNewCookie(jar, nullptr), 0u);
  int32 count = 0;
  EXPECT_EQ(MCJarSize(jar, &count), kErrNone);
  EXPECT_EQ(count, 1 << 20);
  // Freeing one entry makes room again, for exactly one cookie.
  ASSERT_EQ(MCDisposeCookie(jar, last, nullptr), 0);
  EXPECT_EQ(MCNewCookie(jar, nullptr) & kIndexMask, kIndexMask);
  EXPECT_EQ(MCNewCookie(jar, nullptr), 0u);
}

TEST_F(CookieJarTest, LargeInformationIsCopiedInAndOut) {
  struct Info {
    int32 words[5];
  };
  CookieJar jar = Jar(sizeof(Info));
  Info in = {{1, 2, 3, 4, 5}}, out = {};
  const Cookie c = MCNewCookie(jar, &in);
  ASSERT_EQ(MCGetCookieInfo(jar, c, &out), 0);
  EXPECT_EQ(std::memcmp(&in, &out, sizeof in), 0);
  in.words[4] = 50;
  ASSERT_EQ(MCSetCookieInfo(jar, c, &in), 0);
  void *inside = nullptr;
  ASSERT_EQ(MCGetCookieInfoPtr(jar, c, &inside), 0);
  EXPECT_EQ(static_cast<Info *>(inside)->words[4], 50);
  ASSERT_EQ(MCDisposeCookie(jar, c, &out), 0);
  EXPECT_EQ(out.words[4], 50);
  // A disposed entry's information is cleared for its next cookie.
  const Cookie next = MCNewCookie(jar, nullptr);
  ASSERT_EQ(MCGetCookieInfo(jar, next, &out), 0);
  EXPECT_EQ(out.words[4], 0);
}

// One thread keeps making a cookie, marking its information with the cookie
// itself, and disposing it; the other keeps setting and getting through
// the last cookie it saw, which is often dead and its entry reused. The
// setter writes only the cookie it targets, so any other value in a live
// cookie's information is a write through a stale cookie.
void ReuseRace(int32 infoSize) {
  CookieJar jar = MCNewBigJar(infoSize);
  ASSERT_NE(jar, nullptr);
  const int32 words = infoSize / 4;
  std::atomic<Cookie> current{0};
  std::atomic<bool> stop{false};
  std::atomic<int> faults{0};
  auto fill = [&](std::vector<Cookie> &v, Cookie c) { v.assign(size_t(words), c); };
  std::thread stale([&] {
    std::vector<Cookie> mine, seen(static_cast<size_t>(words));
    while (!stop.load()) {
      const Cookie c = current.load();
      if (!c) continue;
      fill(mine, c);
      (void)MCSetCookieInfo(jar, c, mine.data());
      std::fill(seen.begin(), seen.end(), 0xDEAD);
      const MgErr err = MCGetCookieInfo(jar, c, seen.data());
      for (Cookie w : seen) {
        if (err == 0 && w != c) ++faults;
        // A word read from a cookie that died meanwhile comes back as 0.
        if (err != 0 && words == 1 && w != 0 && w != 0xDEAD) ++faults;
      }
    }
  });
  std::vector<Cookie> info, out(static_cast<size_t>(words));
  for (int i = 0; i < 60000; ++i) {
    const Cookie c = MCNewCookie(jar, nullptr);
    fill(info, c);
    ASSERT_EQ(MCSetCookieInfo(jar, c, info.data()), 0);
    current.store(c);
    for (int k = 0; k < 3; ++k) {
      ASSERT_EQ(MCGetCookieInfo(jar, c, out.data()), 0);
      for (Cookie w : out) ASSERT_EQ(w, c) << "iteration " << i;
    }
    ASSERT_EQ(MCDisposeCookie(jar, c, out.data()), 0);
    for (Cookie w : out) ASSERT_EQ(w, c) << "iteration " << i;
  }
  stop.store(true);
  stale.join();
  EXPECT_EQ(faults.load(), 0);
  MCDisposeJar(jar);
}

TEST_F(CookieJarTest, StaleCookiesNeverTouchTheReusedEntryWordJar) { ReuseRace(4); }
TEST_F(CookieJarTest, StaleCookiesNeverTouchTheReusedEntryLargeJar) { ReuseRace(16); }
}  // namespace
