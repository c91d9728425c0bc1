// Every named VI fixture opens with the engine's resource manager and holds
// exactly its resources, with their types, ids and sizes; the VI builder's
// choices of ids, names, settings forms and left-out resources reach the
// file; the library and the application file carry the VIs unchanged.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "fixtures/descriptor_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/vi_library_reader.h"

namespace {

using vifix::Fixture;

struct Held {
  const char *type;
  int32 id;
  size_t size;
};

class VIFixtureTest : public RsrcTest {
 protected:
  ResRefnum OpenFixture(const std::string &name, uInt32 *type = nullptr) {
    const std::optional<Bytes> bytes = Fixture(name);
    EXPECT_TRUE(bytes.has_value()) << name;
    WriteBytes(name, bytes.value_or(Bytes()));
    ResRefnum r = -1;
    EXPECT_EQ(ROpenFile(P(name), 1 /* read-only */, &r, type, nullptr), 0) << name;
    if (r > 0) opened_.push_back(r);
    return r;
  }
  // Every resource of the file, by (type, id), with its size.
  std::map<std::pair<std::string, int32>, size_t> Contents(ResRefnum r) {
    std::map<std::pair<std::string, int32>, size_t> out;
    int32 types = 0;
    EXPECT_EQ(RCountTypes(r, &types), 0);
    for (int32 t = 1; t <= types; ++t) {
      uInt32 type = 0;
      EXPECT_EQ(RGetIndType(r, &type, t), 0);
      int32 count = 0;
      EXPECT_EQ(RCount(r, type, &count), 0);
      for (int32 i = 1; i <= count; ++i) {
        UHandle h = nullptr;
        EXPECT_EQ(RGetInd(r, type, i, &h), 0);
        int32 id = 0;
        uInt32 gotType = 0;
        uInt8 name[256] = {0};
        EXPECT_EQ(RGetInfo(h, &id, &gotType, name), 0);
        out[{CodeText(type), id}] = HandleBytes(h).size();
      }
    }
    return out;
  }
};

TEST_F(VIFixtureTest, EachVIHoldsItsResources) {
  // Sizes by hand: settings 96; an empty cluster 6 bytes, one of an I32 10;
  // a section naming only its owner 2 + 4 + name + 2 + 4 + 2; a data-space
  // map 6 + 10 (the 336-byte header) + 4 per I32; no default data (every
  // value holds its type's default); code 60 (no patches) or 132 (slot 631).
  const std::map<std::string, std::vector<Held>> expected = {
      {"min.vi", {{"ZRSR", 0, 96}, {"CPTM", 0, 6}, {"LIvi", 0, 22}}},
      {"min-panel.vi",
       {{"ZRSR", 0, 96}, {"CPTM", 0, 6}, {"LIvi", 0, 28}, {"FPHP", 0, 304}, {"LIfp", 0, 28}, {"DTHP", 0, 252}}},
      {"callee.vi", {{"ZRSR", 0, 96}, {"CPTM", 0, 10}, {"LIvi", 0, 24}}},
      {"caller.vi", {{"ZRSR", 0, 96}, {"CPTM", 0, 6}, {"LIvi", 0, 22 + 54 + 2}}},
      {"callee-ds.vi",
       {{"ZRSR", 0, 96}, {"CPTM", 0, 10}, {"DSTM", 0, 20}, {"VICD", 0, 60}, {"LIvi", 0, 28},
        {"LIds", 0, 28}}},
      {"caller-ds.vi",
       {{"ZRSR", 0, 96}, {"CPTM", 0, 6}, {"DSTM", 0, 20}, {"VICD", 0, 60}, {"LIvi", 0, 28 + 58},
        {"LIds", 0, 28 + 54}}},
      {"slot631.vi",
       {{"ZRSR", 0, 96}, {"CPTM", 0, 6}, {"DSTM", 0, 28}, {"VICD", 0, 132}, {"LIvi", 0, 26},
        {"LIds", 0, 26}}},
  };
  for (const auto &[name, resources] : expected) {
    SCOPED_TRACE(name);
    uInt32 type = 0;
    const ResRefnum r = OpenFixture(name, &type);
    EXPECT_EQ(CodeText(type), "ZRIN");
    std::map<std::pair<std::string, int32>, size_t> want;
    for (const Held &h : resources) want[{h.type, h.id}] = h.size;
    EXPECT_EQ(Contents(r), want);
  }
}

TEST_F(VIFixtureTest, SettingsSayWhatTheFileHolds) {
  struct Case {
    const char *name;
    uint8_t presence;
    uint32_t instrState;
  } cases[] = {{"min.vi", 0, vifix::kCompileNeeded},
               {"min-panel.vi", 0, vifix::kCompileNeeded},
               {"caller-ds.vi", vifix::kHasCode | vifix::kHasDataSpaceMap, 0},
               {"slot631.vi", vifix::kHasCode | vifix::kHasDataSpaceMap, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes settings = Get(OpenFixture(c.name), "ZRSR", 0);
    ASSERT_EQ(settings.size(), 96u);
    EXPECT_EQ(GetBig32(settings, 0), kTestEngineVersion);
    EXPECT_EQ(settings[17], c.presence);
    EXPECT_EQ(GetBig32(settings, 24), c.instrState);
    EXPECT_EQ(GetBig32(settings, 28) & 0xF, 1u);     // execution state 1: the panel is not loaded at open
    EXPECT_EQ(settings[34] << 8 | settings[35], 4);  // kind 4
  }
}

TEST_F(VIFixtureTest, CallerCarriesTheCalleesConnectorPane) {
  const Bytes pane = Get(OpenFixture("callee.vi"), "CPTM", 0);
  const Bytes links = Get(OpenFixture("caller.vi"), "LIvi", 0);
  // The entry after the 22-byte section head ("caller.vi" takes 10 bytes
  // with its length): tag, class, "callee.vi" (10 bytes), no offsets, then
  // W and the pane's bytes after its size word.
  ASSERT_EQ(links.size(), 78u);
  EXPECT_EQ(Bytes(links.begin() + 22, links.begin() + 28), Bytes({0x00, 0x02, 'Z', 'R', 'I', 'N'}));
  EXPECT_EQ(links[28], 9);
  EXPECT_EQ(GetBig32(links, 38), 0u);
  ASSERT_EQ(pane.size(), 10u);
  EXPECT_EQ(links[42] << 8 | links[43], 4);  // (10 - 2) / 2 words
  EXPECT_EQ(Bytes(links.begin() + 44, links.begin() + 52), Bytes(pane.begin() + 2, pane.end()));
  EXPECT_EQ(Bytes(links.begin() + 52, links.begin() + 64), vifix::EmptyFlatPath());
}

TEST_F(VIFixtureTest, CallerKeepsTheCalleesDataSpaceAt336) {
  const Bytes links = Get(OpenFixture("caller-ds.vi"), "LIds", 0);
  ASSERT_EQ(links.size(), 82u);
  EXPECT_EQ(Bytes(links.begin(), links.begin() + 6), Bytes({0x00, 0x01, 'V', 'I', 'D', 'S'}));
  EXPECT_EQ(Bytes(links.begin() + 26, links.begin() + 32), Bytes({0x00, 0x02, 'V', 'I', 'D', 'S'}));
  EXPECT_EQ(GetBig32(links, 46), 1u);
  EXPECT_EQ(GetBig32(links, 50), 336u);
}

TEST_F(VIFixtureTest, LibraryAndApplicationCarryTheVIs) {
  for (const char *file : {"fixtures.qrb", "fixtures.exe"}) {
    SCOPED_TRACE(file);
    uInt32 type = 0;
    const ResRefnum r = OpenFixture(file, &type);
    EXPECT_EQ(CodeText(type), "ZRAR");
    const std::vector<LibDirRecord> dir = ParseLibDirectory(Get(r, "ADir", 0));
    ASSERT_EQ(dir.size(), 7u);
    for (const LibDirRecord &entry : dir) {
      SCOPED_TRACE(entry.name);
      EXPECT_EQ(entry.type, "ZRIN");
      EXPECT_EQ(LibExpandBytes(Get(r, "CPRF", entry.id)), Fixture(entry.name).value_or(Bytes()));
    }
  }
}

TEST_F(VIFixtureTest, UnknownNamesHaveNoFixture) {
  EXPECT_FALSE(Fixture("nothing.vi").has_value());
  EXPECT_EQ(vifix::FixtureNames().size(), 10u);
}

// The builder's own choices as the resource manager sees them.
TEST_F(VIFixtureTest, NamedIdOlderSettingsControlsAndLeftOutResources) {
  const Bytes vi = vifix::VIBuilder("ZRCC")
                       .Id(7, "Knob.ctl")
                       .OldSettings(vifix::VISettings(), 46)
                       .ConnectorPane(tdb::Cluster({}).Stored())
                       .Code(vifix::ReturnZeroCode().Build())
                       .Title("Knob")
                       .Description("turns")
                       .AdmitsVersion(0x07000000)
                       .Tags(BytesOf("tags"))
                       .Instance(12, BytesOf("instance file"))
                       .Raw("ICON", Bytes(128, 1))
                       .Raw("ICON", Bytes(128, 2))  // replaces the first
                       .Without("VICD")
                       .Build();
  WriteBytes("Knob.ctl", vi);
  ResRefnum r = -1;
  uInt32 type = 0;
  ASSERT_EQ(ROpenFile(P("Knob.ctl"), 1, &r, &type, nullptr), 0);
  opened_.push_back(r);
  EXPECT_EQ(CodeText(type), "ZRCC");
  UHandle rsid = nullptr;
  ASSERT_EQ(RGetNamed(r, Code("RSID"), PStrOf("Knob.ctl").data(), &rsid), 0);
  EXPECT_EQ(GetBig32(HandleBytes(rsid), 0), 7u);
  const std::map<std::pair<std::string, int32>, size_t> want = {
      {{"RSID", 0}, 4},  {{"ZRIN", 7}, 46},  {{"CPTM", 7}, 6}, {{"TITL", 0}, 5},  {{"STRG", 7}, 9},
      {{"vers", 4}, 4},  {{"VITS", 7}, 4},   {{"VINS", 12}, 13}, {{"ICON", 7}, 128}};
  EXPECT_EQ(Contents(r), want);
  // The left-out code clears its presence word in the older settings.
  EXPECT_EQ(GetBig32(Get(r, "ZRIN", 7), 16), 0u);
  EXPECT_EQ(Get(r, "ICON", 7), Bytes(128, 2));
  EXPECT_EQ(Get(r, "TITL", 0), Bytes({4, 'K', 'n', 'o', 'b'}));
  EXPECT_EQ(Get(r, "STRG", 7), Bytes({0, 0, 0, 5, 't', 'u', 'r', 'n', 's'}));
}

}  // namespace
