// Reading the configuration file once for many keys: keys are found as the
// file's lines say, a change made by another program is seen on the next
// read, and the engine's own writes read back at once. Before each read
// that matters the file's time is put back, so that the file is kept.
#include <sys/inotify.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/settings/profile.h"
#include "tests/manager/config/config_fixture.h"
#include "tests/support/outside_change.h"

namespace {
constexpr int32 kFive = 5, kSix = 6;

class ConfigFileRead : public ConfigTest {
 protected:
  // The integer under the key, or nothing when it is missing.
  static std::optional<int32> ReadInt(const char *key) {
    int32 value = 0;
    const MgErr err = CfgGetDefaultC(kCfgInt, key, &value);
    EXPECT_TRUE(err == kErrNone || err == kErrCfgMissing) << key << ": " << err;
    return err == kErrNone ? std::optional<int32>(value) : std::nullopt;
  }
};

TEST_F(ConfigFileRead, KeysAreFoundAsTheLinesSay) {
  const struct {
    const char *what;
    std::string text;
    std::string section, key;
    std::optional<std::string> value;
  } cases[] = {
      {"a repeated key gives its first value", "[s]\nk=1\nk=2\n", "s", "k", "1"},
      {"a repeated section holds more keys", "[s]\na=1\n[t]\nb=2\n[S]\nb=3\na=4\n", "s", "b", "3"},
      {"the first section's key comes first", "[s]\na=1\n[t]\nb=2\n[S]\nb=3\na=4\n", "S", "a", "1"},
      {"another section's key", "[s]\na=1\n[t]\nb=2\n[S]\nb=3\na=4\n", "t", "b", "2"},
      {"names ignore case", "[SeC]\nKeY=v\n", "sEc", "kEy", "v"},
      {"keys before any section are in none", "k=0\n[s]\n", "s", "k", std::nullopt},
      {"keys before any section are not in the empty one", "k=0\n[s]\n", "", "k", std::nullopt},
      {"a section may have the empty name", "[]\nk=e\n", "", "k", "e"},
      {"an unclosed section line ends the section", "[s]\n[t\nk=1\n", "s", "k", std::nullopt},
      {"a NUL ends a name", std::string("[s]\nab\0cd=v\n", 12), "s", std::string("ab\0x", 4), "v"},
      {"blanks and CR are trimmed", "  [ s ] \r\n\t k = v w \r\n", "s", "k", "v w"},
      {"comments and lines without '=' are skipped", "[s]\n;k=c\njunk\nk=v\n", "s", "k", "v"},
      {"the last line needs no line feed", "[s]\nk=v", "s", "k", "v"},
      {"an empty value is a value", "[s]\nk=\nk=v\n", "s", "k", ""},
      {"a missing section", "[s]\nk=v\n", "t", "k", std::nullopt},
      {"a key may have the empty name", "[s]\n = v\n", "s", "", "v"},
      {"a NUL ends a section name", std::string("[Ab\0c]\nk=v\n", 12), "aB", "k", "v"},
  };
  const std::string path = folder_ + "/rules.ini";
  for (const auto &c : cases) {
    WriteFile(path, c.text);
    for (const bool kept : {false, true}) {
      if (kept) BackdateFile(path);
      EXPECT_EQ(platform::ProfileGetString(path, c.section, c.key), c.value) << c.what << (kept ? ", kept" : "");
    }
  }
}

// A file of thousands of key lines, drawn from few names in mixed case so
// that sections and keys repeat, must read as a model of the rules says:
// the first line setting a key, in any section of the name, gives its
// value. Each value is its line's number, so a later line's value shows.
TEST_F(ConfigFileRead, AFileOfManyRepeatedKeysReadsAsItsModelSays) {
  constexpr int kLines = 5000, kSections = 40, kKeys = 150;
  std::mt19937 random(70);
  const auto inMixedCase = [&random](std::string name) {
    for (char &c : name)
      if (random() % 2) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
  };
  const auto sectionName = [](int n) { return "sec" + std::to_string(n); };
  const auto keyName = [](int n) { return "key" + std::to_string(n); };
  std::map<std::pair<std::string, std::string>, std::string> model;  // by names in lower case
  std::string text, section;
  int repeats = 0;  // lines setting a key set before
  for (int line = 0; line < kLines; ++line) {
    if (section.empty() || random() % 8 == 0) {
      section = sectionName(int(random() % kSections));
      text += "[" + inMixedCase(section) + "]\n";
    }
    const std::string key = keyName(int(random() % kKeys)), value = std::to_string(line);
    text += inMixedCase(key) + "=" + value + "\n";
    if (!model.emplace(std::make_pair(section, key), value).second) ++repeats;  // only the first is kept
  }
  const std::string path = folder_ + "/many.ini";
  WriteFile(path, text);
  BackdateFile(path);
  EXPECT_GT(repeats, kLines / 5) << "too few repeated keys to tell the first line";
  for (int s = 0; s <= kSections; ++s) {  // one section and one key more than the file has
    for (int k = 0; k <= kKeys; ++k) {
      const auto it = model.find(std::make_pair(sectionName(s), keyName(k)));
      const std::optional<std::string> expected =
          it == model.end() ? std::nullopt : std::optional<std::string>(it->second);
      EXPECT_EQ(platform::ProfileGetString(path, inMixedCase(sectionName(s)), inMixedCase(keyName(k))), expected)
          << sectionName(s) << "/" << keyName(k);
    }
  }
}

TEST_F(ConfigFileRead, AChangeByAnotherProgramIsSeenOnTheNextRead) {
  for (const NamedOutsideChange &change : EveryOutsideChange()) {
    SCOPED_TRACE(change.name);
    const std::string path = WithConfig("key=1111\n");
    BackdateFile(path);
    EXPECT_EQ(ReadInt("key"), 1111);
    const bool resized = change.how == OutsideChange::kResizeKeepingTimes;
    ChangeFromOutside(path, "[other]\nflag=off\n\n[cfgtest]\n" + std::string(resized ? "key=33333\n" : "key=2222\n"),
                      change.how);
    EXPECT_EQ(ReadInt("key"), resized ? 33333 : 2222);
  }
}

// The preferences read at start-up looked at the file once for each key
// (the demo's run made 278 stat calls of its configuration file): the
// reads of a batch look once and see the file as that look found it, also
// when it changed or went since; the reads after the batch see the change.
TEST_F(ConfigFileRead, TheReadsOfABatchSeeTheFileAsTheirFirstReadFoundIt) {
  const std::string text = "key=1111\n", longer = "[cfgtest]\nkey=33333\n";
  const std::string sameSize = "[other]\nflag=off\n\n[cfgtest]\nkey=2222\n";
  const struct {
    const char *what;
    bool present;  // whether the file is there at the batch's first read
    std::function<void(const std::string &path)> change;
    std::optional<int32> before, after;
  } cases[] = {
      {"rewritten in place", true,
       [&](const std::string &path) { ChangeFromOutside(path, sameSize, OutsideChange::kRewriteInPlace); }, 1111,
       2222},
      {"replaced keeping its times", true,
       [&](const std::string &path) { ChangeFromOutside(path, sameSize, OutsideChange::kReplaceKeepingTimes); }, 1111,
       2222},
      {"resized keeping its times", true,
       [&](const std::string &path) { ChangeFromOutside(path, longer, OutsideChange::kResizeKeepingTimes); }, 1111,
       33333},
      {"removed", true, [](const std::string &path) { ASSERT_EQ(std::remove(path.c_str()), 0); }, 1111, std::nullopt},
      {"made", false, [&](const std::string &path) { WriteFile(path, longer); }, std::nullopt, 33333},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = WithConfig(text);
    BackdateFile(path);
    if (!c.present) {
      ASSERT_EQ(std::remove(path.c_str()), 0);
    }
    {
      const CfgReadBatch batch;
      EXPECT_EQ(ReadInt("key"), c.before);
      c.change(path);
      EXPECT_EQ(ReadInt("key"), c.before);
      { const CfgReadBatch nested; }  // the end of a nested batch does not end the one around it
      EXPECT_EQ(ReadInt("key"), c.before);
    }
    EXPECT_EQ(ReadInt("key"), c.after);
  }
}

// The engine's own write ends what a batch saw: the write rewrote the file
// as it found it, changed by another program too, and the reads after it
// see both changes.
TEST_F(ConfigFileRead, TheReadsOfABatchAfterTheEnginesOwnWriteSeeTheFileAsWritten) {
  const std::string path = WithConfig("key=1111\n");
  BackdateFile(path);
  const CfgReadBatch batch;
  EXPECT_EQ(ReadInt("key"), 1111);
  ChangeFromOutside(path, "[cfgtest]\nkey=33333\n", OutsideChange::kResizeKeepingTimes);
  ASSERT_EQ(CfgWriteC(kCfgInt, "added", &kSix), kErrNone);
  EXPECT_EQ(ReadInt("added"), 6);
  EXPECT_EQ(ReadInt("key"), 33333);
}

TEST_F(ConfigFileRead, TheEnginesOwnWritesReadBackAtOnce) {
  const std::string path = WithConfig("key=1\nother=2\n");
  const struct {
    const char *what;
    MgErr (*change)();
    const char *key;
    std::optional<int32> value;
  } steps[] = {
      {"a key replaced", [] { return CfgWriteC(kCfgInt, "key", &kFive); }, "key", 5},
      {"a key added", [] { return CfgWriteC(kCfgInt, "added", &kSix); }, "added", 6},
      {"a key removed", [] { return CfgRemove(0, reinterpret_cast<ConstPStr>("\x03key")); }, "key", std::nullopt},
  };
  for (const auto &step : steps) {
    SCOPED_TRACE(step.what);
    BackdateFile(path);
    EXPECT_EQ(ReadInt("other"), 2);  // a read, which keeps the file
    ASSERT_EQ(step.change(), kErrNone);
    EXPECT_EQ(ReadInt(step.key), step.value);
  }
}

// Counts the opens of one file of a folder by anyone, from the kernel's
// notices, until Take.
class OpenCounter {
 public:
  OpenCounter(const std::string &folder, std::string name) : name_(std::move(name)) {
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_OPEN) < 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~OpenCounter() {
    if (fd_ >= 0) close(fd_);
  }
  bool Watching() const { return fd_ >= 0; }
  // The opens of the file noticed since the last Take.
  int Take() {
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
      const ssize_t got = read(fd_, buffer, sizeof buffer);
      if (got <= 0) return opens;
      for (ssize_t at = 0; at < got;) {
        const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
        if ((event->mask & IN_OPEN) && event->len > 0 && name_ == event->name) ++opens;
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  std::string name_;
  int fd_ = -1;
};

// The demo wrote its configuration file at its start, and each of its
// later reads opened the file again, for as long as the write was too
// recent to trust the file's times: the engine's own write is kept.
TEST_F(ConfigFileRead, ReadsAfterTheEnginesOwnWriteDoNotOpenTheFile) {
  const std::string path = WithConfig("key=1\nother=2\n");
  OpenCounter opens(folder_, "cfgtest.ini");
  ASSERT_TRUE(opens.Watching());
  ASSERT_EQ(CfgWriteC(kCfgInt, "added", &kSix), kErrNone);  // the file is new: its times are not settled
  (void)opens.Take();
  for (int round = 0; round < 20; ++round) {
    EXPECT_EQ(ReadInt("added"), 6);
    EXPECT_EQ(ReadInt("key"), 1);
    EXPECT_EQ(ReadInt("other"), 2);
    EXPECT_EQ(ReadInt("missing"), std::nullopt);
  }
  EXPECT_EQ(opens.Take(), 0);
  ASSERT_EQ(CfgWriteC(kCfgInt, "key", &kFive), kErrNone);
  (void)opens.Take();
  EXPECT_EQ(ReadInt("key"), 5);
  EXPECT_EQ(ReadInt("added"), 6);
  EXPECT_EQ(opens.Take(), 0);
  // A change by another program is read, and the file kept once its times are settled.
  ChangeFromOutside(path, "[cfgtest]\nkey=7\n", OutsideChange::kResizeKeepingTimes);
  (void)opens.Take();
  EXPECT_EQ(ReadInt("key"), 7);
  BackdateFile(path);
  (void)opens.Take();
  for (int round = 0; round < 5; ++round) EXPECT_EQ(ReadInt("key"), 7);
  EXPECT_EQ(opens.Take(), 1);
}
}  // namespace
