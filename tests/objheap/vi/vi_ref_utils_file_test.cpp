// Properties of VI files read without loading the VI: the saved version,
// the title and the description, from files written by the fixture tool,
// with resources too short for what they say they hold.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "zr/memory.h"
#include "zr/vi_refs.h"

namespace {

std::string ViRefUtilsFileText(LStrHandle h) {
  return h ? std::string(reinterpret_cast<const char *>(LStrBuf(*h)), LStrLen(*h)) : "";
}

int OpenDescriptors() {
  int n = 0;
  if (DIR *d = opendir("/proc/self/fd")) {
    while (readdir(d)) ++n;
    closedir(d);
  }
  return n;
}

// Bytes of a big-endian word followed by the text.
Bytes LongString(uint32_t length, const std::string &text) {
  Bytes b{uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
  b.insert(b.end(), text.begin(), text.end());
  return b;
}

// Settings whose first word is the version.
Bytes WithVersionAt(size_t size, size_t at, std::vector<uint8_t> version) {
  Bytes b(size, 0);
  std::copy(version.begin(), version.end(), b.begin() + at);
  return b;
}

class VIFilePropertyTest : public RsrcTest {};

TEST_F(VIFilePropertyTest, PropertiesOfToolFixtures) {
  struct Case {
    const char *what;
    vifix::VIBuilder file;
    int32 property;
    MgErr err;
    uInt32 number;     // when err is 0 and property is the version
    std::string text;  // when err is 0
  };
  const std::vector<uint8_t> v715 = {0x07, 0x15, 0x80, 0x01};
  const std::vector<uint8_t> v601a3 = {0x06, 0x01, 0x40, 0x03};
  using vifix::VIBuilder;
  const Case cases[] = {
      {"version from ZRSR", VIBuilder().Raw("ZRSR", WithVersionAt(96, 0, v715)), kVIFilePropVersion, 0, 0x07158001,
       "7.1.5"},
      {"ZRSR wins over ZRIN",
       VIBuilder().Raw("ZRSR", WithVersionAt(96, 0, v715)).Raw("ZRIN", WithVersionAt(476, 96, v601a3)),
       kVIFilePropVersion, 0, 0x07158001, "7.1.5"},
      {"version from ZRIN at 96", VIBuilder().Raw("ZRIN", WithVersionAt(100, 96, v601a3)), kVIFilePropVersion, 0,
       0x06014003, "6.0.1a3"},
      {"ZRIN too short for the version", VIBuilder().Raw("ZRIN", WithVersionAt(99, 95, v601a3)), kVIFilePropVersion,
       kErrBadData, 0, ""},
      {"ZRSR too short for a word", VIBuilder().Raw("ZRSR", {0x07, 0x15, 0x80}), kVIFilePropVersion, kErrBadData, 0,
       ""},
      {"no settings at all", VIBuilder().Title("t"), kVIFilePropVersion, kErrNoSuchRes, 0, ""},
      {"title", VIBuilder().Title("My Window"), kVIFilePropTitle, 0, 0, "My Window"},
      {"no title", VIBuilder().Description("d"), kVIFilePropTitle, kErrNoSuchRes, 0, ""},
      {"title longer than its resource", VIBuilder().Raw("TITL", {9, 'M', 'y'}, 0), kVIFilePropTitle, kErrBadData, 0,
       ""},
      {"empty title resource", VIBuilder().Raw("TITL", {}, 0), kVIFilePropTitle, kErrBadData, 0, ""},
      {"description", VIBuilder().Description("Filters the signal."), kVIFilePropDescription, 0, 0,
       "Filters the signal."},
      {"description with trailing bytes", VIBuilder().Raw("STRG", LongString(3, "abcdef")), kVIFilePropDescription, 0,
       0, "abc"},
      {"description longer than its resource", VIBuilder().Raw("STRG", LongString(7, "abc")), kVIFilePropDescription,
       kErrBadData, 0, ""},
      {"description length past 2 GB", VIBuilder().Raw("STRG", LongString(0xFFFFFFF0u, "abc")), kVIFilePropDescription,
       kErrBadData, 0, ""},
      {"description shorter than its length word", VIBuilder().Raw("STRG", {0, 0, 0}), kVIFilePropDescription,
       kErrBadData, 0, ""},
      {"no description", VIBuilder().Title("t"), kVIFilePropDescription, kErrNoSuchRes, 0, ""},
      {"other property codes read nothing", VIBuilder().Title("t"), 2042, 0, 0xABCD, "kept"},
      {"a control file is a VI file", VIBuilder("ZRCC").Title("Ctl"), kVIFilePropTitle, 0, 0, "Ctl"},
  };
  const int descriptors = OpenDescriptors();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("case.vi", c.file.Build());
    uInt32 number = 0xABCD;
    LStrHandle text = nullptr;
    ASSERT_EQ(LStrFromPtr(&text, 4, "kept"), kErrNone);
    EXPECT_EQ(GetVIFileProperty(P("case.vi"), c.property, &number, &text), c.err);
    if (c.err == kErrNone) {
      EXPECT_EQ(ViRefUtilsFileText(text), c.text);
      if (c.property == kVIFilePropVersion || c.property == 2042) {
        EXPECT_EQ(number, c.number);
      }
    }
    if (text) DSDisposeHandle(reinterpret_cast<UHandle>(text));
    EXPECT_EQ(OpenDescriptors(), descriptors) << "the file is closed";
  }
}

TEST_F(VIFilePropertyTest, NotAVIFileAndVersionWithoutText) {
  Write("notes.txt", "plain text, not a resource file");
  uInt32 number = 0;
  LStrHandle text = nullptr;
  EXPECT_EQ(GetVIFileProperty(P("notes.txt"), kVIFilePropTitle, &number, &text), 1059);
  EXPECT_EQ(GetVIFileProperty(P("missing.vi"), kVIFilePropTitle, &number, &text), 1059);
  WriteBytes("other.rsc", vifix::VIBuilder("ZRRS").Title("t").Build());
  EXPECT_EQ(GetVIFileProperty(P("other.rsc"), kVIFilePropTitle, &number, &text), 1059);
  EXPECT_EQ(text, nullptr);
  const std::vector<uint8_t> v715 = {0x07, 0x15, 0x80, 0x01};
  WriteBytes("v.vi", vifix::VIBuilder().Raw("ZRSR", WithVersionAt(96, 0, v715)).Build());
  EXPECT_EQ(GetVIFileProperty(P("v.vi"), kVIFilePropVersion, &number, nullptr), kErrNone);
  EXPECT_EQ(number, 0x07158001u);
}

// The fixtures the fixture tool writes: each says it was saved by engine
// 7.1.5 (0x07158001), and none has a title or a description.
TEST_F(VIFilePropertyTest, PropertiesOfTheToolsNamedFixtures) {
  const struct {
    int32 property;
    MgErr err;
  } properties[] = {{kVIFilePropVersion, kErrNone}, {kVIFilePropTitle, kErrNoSuchRes},
                    {kVIFilePropDescription, kErrNoSuchRes}};
  for (const char *fixture : {"min.vi", "min-panel.vi", "caller.vi", "callee-ds.vi", "slot631.vi", "smallest.vi"}) {
    const std::optional<Bytes> bytes = vifix::Fixture(fixture);
    ASSERT_TRUE(bytes.has_value()) << fixture;
    WriteBytes(fixture, *bytes);
    for (const auto &p : properties) {
      uInt32 number = 0;
      LStrHandle text = nullptr;
      EXPECT_EQ(GetVIFileProperty(P(fixture), p.property, &number, &text), p.err) << fixture << " " << p.property;
      if (p.property == kVIFilePropVersion) {
        EXPECT_EQ(number, 0x07158001u) << fixture;
        EXPECT_EQ(ViRefUtilsFileText(text), "7.1.5") << fixture;
      }
      if (text) DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
  }
}

}  // namespace
