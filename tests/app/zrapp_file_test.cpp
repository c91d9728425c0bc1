// The engine's resource file "zrapp.rsc" as the build writes it beside the
// engine: the items the start-up and the shell read, a few stored forms
// pinned byte by byte, the key names of the configuration tokens, and the
// same bytes as the tests' own resource builder makes from the source.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/init_main.h"
#include "tests/files/rsrc_fixture.h"
#include "tests/support/engine_setup.h"
#include "zr/app.h"
#include "zr/files.h"
#include "zr/path.h"

namespace {
const std::string kFile = std::string(ZR_BIN_DIR) + "/zrapp.rsc";
constexpr int32 kTokenCount = 414;  // the highest token the engine reads

// A resource of the source: its type, id and content lines.
struct SourceItem {
  std::string type;
  int32_t id;
  std::vector<std::string> lines;
};

// The source read line by line: "[TYPE id]" starts a resource, "#" starts
// a comment, blank lines are left out.
std::vector<SourceItem> ReadSource() {
  std::vector<SourceItem> items;
  std::ifstream in(ZR_APP_RSRC_SOURCE);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      items.push_back({line.substr(1, 4), std::stoi(line.substr(6)), {}});
      continue;
    }
    if (!items.empty()) items.back().lines.push_back(line);
  }
  return items;
}

std::string Unescaped(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      out += text[i] == 'n' ? '\n' : text[i];
    } else {
      out += text[i];
    }
  }
  return out;
}

// The bytes of a resource built with the tests' own helpers.
Bytes Expected(const SourceItem &item) {
  if (item.type == "STR#") {
    std::vector<std::string> texts;
    for (const std::string &line : item.lines) texts.push_back(Unescaped(line));
    return StringList(texts);
  }
  if (item.type == "PTH#") {
    EXPECT_TRUE(item.lines.empty()) << "path lists of the delivered file are empty";
    return Bytes(4, 0);
  }
  Bytes bytes;
  for (const std::string &line : item.lines) {
    const std::string field = line.substr(0, line.find(' '));
    const std::string value = line.substr(field.size() + 1);
    if (field == "u32") {
      bytes.resize(bytes.size() + 4);
      PutBig32(bytes, bytes.size() - 4, uint32_t(std::stoul(value, nullptr, 0)));
    } else if (field == "u16") {
      const unsigned long number = std::stoul(value, nullptr, 0);
      bytes.push_back(uint8_t(number >> 8));
      bytes.push_back(uint8_t(number));
    } else if (field == "pstr") {
      bytes.push_back(uint8_t(value.size()));
      bytes.insert(bytes.end(), value.begin(), value.end());
    } else {  // "tag" and "ext": four bytes, NUL-padded
      std::string four = value;
      four.resize(4, '\0');
      bytes.insert(bytes.end(), four.begin(), four.end());
    }
  }
  return bytes;
}

// The literal configuration keys the engine reads beside the tokens: no
// token may take one of their names.
const char *const kLiteralKeys[] = {
    "VisaSelectionIndex", "doObjPathChecking", "honorOffScreenSettings", "suppressPopups",
    "superPrivateScriptingFeatureVisible", "enableAutoScales", "enableMultiScales", "coerceFromVariant",
    "funkyErrClustWire", "showFullPathOfInstanceVIs", "expressLeaveWizardsOpenAfterLaunch",
    "allowOpenFPOfInstanceVIs", "controlPropertyPages", "usePropPageForFormatting",
    "showDefaultErrorHandlingDebugBtn", "graphReadsAttributes", "quickMenuProperties", "smartProbesEnabled",
    "closeConfVIOnBDClose", "drawFPTermArrow", "showConfVIFrontPanel", "allowNoLockingForEvents", "nixBadWires",
    "preAllocateUIEnabled", "autoPreallocate", "strongLeakWarning", "ExternalNodesEnabled", "ExternalNodeDebugging",
    "FindSpaceOnCreate", "FindSpaceCreateZone", "debugVHDL", "addBulletCastInWDTMutation", "createNewDomainForTopVI",
    "UnwiredRecomendedWarning", "serviceLocatorEnabled", "helpServerEnabled", "numStatusItemsToLog", "statusLogPath",
    "allowPreallocsInDll", "UseDefaultNumDisplayFormat", "defaultIndicatorFormat", "defaultControlFormat",
    "suppressFileDlgForMissingVIs", "pinPlotLegendLeft", "preAllocateStringsUIEnabled", "PlotHitThreshold",
    "DWarnDialog", "DWarnLogging", "DPrintfLogging", "DWarnDialogMultiples", "SaveBackIntoOriginalFile",
    "usePaletteMenuOnMenuBar", "RegisterExtensions", "dumpLoadLog", "warnMin", "abortMin", "libdir", "menuSetup",
    "skipAutoLaunchVIs", "memoryChecking",
};
}  // namespace

class ZrappFileTest : public testing::Test {
 protected:
  void SetUp() override {
    EnsureManagerCore();
    ASSERT_EQ(RMgrInit(), 0);
    Path path = nullptr;
    ASSERT_EQ(FNativeTextToPath(kFile.c_str(), &path), kErrNone);
    ASSERT_EQ(ROpenFile(path, 1, &file_, nullptr, nullptr), kErrNone) << kFile;
    FDestroyPath(&path);
  }
  void TearDown() override {
    if (file_) (void)RCloseFile(file_);
  }

  Bytes Resource(const char *type, int32 id) {
    UHandle h = nullptr;
    if (RGet(file_, Code(type), id, &h) != kErrNone) return {};
    Bytes bytes = HandleBytes(h);
    (void)RRelease(h);
    return bytes;
  }
  std::string Item(int32 list, int32 index) {
    uInt8 text[256];
    return RGetIndString(file_, text, list, index) == kErrNone ? PText(text) : "<missing>";
  }

  ResRefnum file_ = 0;
};

TEST_F(ZrappFileTest, StoredFormsOfTheChainsOwnRecords) {
  const Bytes version = Resource("vers", 1);
  ASSERT_GE(version.size(), 12u);
  EXPECT_EQ(Bytes(version.begin(), version.begin() + 6), (Bytes{0x07, 0x15, 0x80, 0x01, 0x00, 0x00}));
  EXPECT_EQ(Bytes(version.begin() + 6, version.begin() + 12), (Bytes{5, '7', '.', '1', '.', '5'}));
  const Bytes language = Resource("vers", 5);
  ASSERT_GE(language.size(), 6u);
  EXPECT_EQ(language[4], 0);  // region 0
  EXPECT_EQ(language[5], 0);
  EXPECT_EQ(Resource("PTH#", 102), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(Resource("PTH#", 200), (Bytes{0, 0, 0, 0}));
  // The count big-endian, then {type, extension} in stored order.
  EXPECT_EQ(Resource("EXTL", 0), (Bytes{0, 0, 0, 4, 'Z', 'R', 'I', 'N', 'v', 'i', 0,   0,   'Z', 'R', 'C', 'C',
                                        'c', 't', 'l', 0, 'Z', 'R', 'A', 'R', 'q', 'r', 'b', 0, 'Z', 'R', 'R', 'S',
                                        'r', 's', 'c', 0}));
  EXPECT_EQ(Resource("EXTL", 1), (Bytes{0, 0, 0, 0}));
  for (int32 id = 2; id <= 4; ++id) EXPECT_GE(Resource("vers", id).size(), 4u) << id;
}

TEST_F(ZrappFileTest, HoldsTheTextsTheStartReads) {
  EXPECT_EQ(Item(502, 1), "<Not A Path>");
  EXPECT_EQ(Item(502, 2), "<path too long>");
  for (int32 item = 1; item <= 3; ++item) EXPECT_NE(Item(29370, item), "<missing>") << item;
  // The abort and warning texts take the kilobytes and then the path.
  EXPECT_NE(Item(29370, 1).find("%ld"), std::string::npos);
  EXPECT_LT(Item(29370, 1).find("%ld"), Item(29370, 1).find("%z"));
}

TEST_F(ZrappFileTest, NamesEveryTokenOnceWithoutTakingALiteralKey) {
  std::set<std::string> seen;
  const std::set<std::string> literal(std::begin(kLiteralKeys), std::end(kLiteralKeys));
  for (int32 token = 1; token <= kTokenCount; ++token) {
    const std::string name = Item(11400, token);
    ASSERT_NE(name, "<missing>") << token;
    ASSERT_FALSE(name.empty()) << token;
    EXPECT_TRUE(std::islower(uint8_t(name[0]))) << name;
    for (char c : name) EXPECT_TRUE(std::isalnum(uint8_t(c))) << name;
    EXPECT_TRUE(seen.insert(name).second) << "duplicate name " << name;
    EXPECT_EQ(literal.count(name), 0u) << name;
    // A placeholder names its own number.
    if (name.rfind("token", 0) == 0 && name.size() > 5 && std::isdigit(uint8_t(name[5]))) {
      EXPECT_EQ(name, "token" + std::to_string(token));
    }
  }
  EXPECT_EQ(Item(11400, kTokenCount + 1), "<missing>");
}

TEST_F(ZrappFileTest, TheTestsBuilderMakesTheSameBytesFromTheSource) {
  const std::vector<SourceItem> source = ReadSource();
  ASSERT_FALSE(source.empty()) << ZR_APP_RSRC_SOURCE;
  int32 total = 0, types = 0;
  ASSERT_EQ(RCountTypes(file_, &types), kErrNone);
  for (int32 i = 1; i <= types; ++i) {
    uInt32 type = 0;
    int32 count = 0;
    ASSERT_EQ(RGetIndType(file_, &type, i), kErrNone);
    ASSERT_EQ(RCount(file_, type, &count), kErrNone);
    total += count;
  }
  EXPECT_EQ(size_t(total), source.size()) << "one resource per section";
  for (const SourceItem &item : source) {
    SCOPED_TRACE(item.type + " " + std::to_string(item.id));
    EXPECT_EQ(Resource(item.type.c_str(), item.id), Expected(item));
  }
}

// The chain of the delivered file passes the start's version check.
TEST_F(ZrappFileTest, PassesTheVersionCheck) {
  Path folder = nullptr;
  ASSERT_EQ(FNativeTextToPath(ZR_BIN_DIR, &folder), kErrNone);
  ASSERT_EQ(OpenEngineResourcesIn(folder), kErrNone);
  FDestroyPath(&folder);
  EXPECT_EQ(CheckEngineVersions(), kErrNone);
  CloseEngineResources();
  FSetExtensionTables(nullptr, nullptr);
}
