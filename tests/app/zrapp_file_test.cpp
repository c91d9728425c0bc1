// The engine's resource file "zrapp.rsc" as the build writes it beside the
// engine: the items the start-up and the shell read, a few stored forms
// pinned byte by byte, the key names of the configuration tokens, and the
// same bytes as the tests' own resource builder makes from the source.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/startup/init_main.h"
#include "tests/files/resources/rsrc_fixture.h"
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

// A file the source names, relative to the source's folder.
std::string SourceRelative(const std::string &name) {
  const std::string source = ZR_APP_RSRC_SOURCE;
  return source.substr(0, source.rfind('/') + 1) + name;
}

// The bytes of a resource built with the tests' own helpers.
Bytes Expected(SourceItem item) {
  // "picture FILE" stands for the "map" and "row" lines of the file.
  std::vector<std::string> lines;
  for (const std::string &line : item.lines) {
    if (line.compare(0, 8, "picture ") != 0) {
      lines.push_back(line);
      continue;
    }
    std::ifstream in(SourceRelative(line.substr(8)));
    EXPECT_TRUE(in.good()) << line;
    std::string text;
    while (std::getline(in, text))
      if (!text.empty() && text[0] != '#') lines.push_back(text);
  }
  item.lines = lines;
  if (item.type == "STR#") {
    std::vector<std::string> texts;
    for (const std::string &line : item.lines) texts.push_back(Unescaped(line));
    return StringList(texts);
  }
  if (item.type == "STR ") {  // a Pascal string
    const std::string text = Unescaped(item.lines.at(0));
    Bytes bytes{uint8_t(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  }
  if (item.type == "STRG") {  // the lines joined by line breaks, after a 32-bit length
    std::string text;
    for (const std::string &line : item.lines) text += (text.empty() ? "" : "\n") + Unescaped(line);
    Bytes bytes(4, 0);
    PutBig32(bytes, 0, uint32_t(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
  }
  if (item.type == "PTH#") {
    EXPECT_TRUE(item.lines.empty()) << "path lists of the delivered file are empty";
    return Bytes(4, 0);
  }
  Bytes bytes;
  std::map<char, int> colours;
  for (const std::string &line : item.lines) {
    const std::string field = line.substr(0, line.find(' '));
    const std::string value = line.substr(field.size() + 1);
    if (field == "map") {
      colours[value[0]] = int(std::stoul(value.substr(2), nullptr, 0));
    } else if (field == "row") {  // "DEPTH PIXELS": the pixels' bits, first pixel highest
      const int depth = std::stoi(value.substr(0, value.find(' ')));
      std::string bits;
      for (char c : value.substr(value.find(' ') + 1))
        for (int bit = depth - 1; bit >= 0; --bit) bits += (colours.at(c) >> bit & 1) ? '1' : '0';
      for (size_t at = 0; at < bits.size(); at += 8)
        bytes.push_back(uint8_t(std::stoul(bits.substr(at, 8), nullptr, 2)));
    } else if (field == "bytes") {  // numbers separated by blanks, a byte each
      size_t at = 0;
      while ((at = value.find_first_not_of(' ', at)) != std::string::npos) {
        size_t used = 0;
        bytes.push_back(uint8_t(std::stoul(value.substr(at), &used, 0)));
        at += used;
      }
    } else if (field == "file") {  // the file's bytes
      std::ifstream in(SourceRelative(value), std::ios::binary);
      EXPECT_TRUE(in.good()) << value;
      bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else if (field == "u32") {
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

// Every resource the shell, the loader and the execution engine read from
// the chain today, with the highest item each reads of a string list (the
// sources named): a missing one is a text the user never sees, or a start
// or a load that fails.
TEST_F(ZrappFileTest, HoldsEveryResourceTheEngineReads) {
  struct Read {
    const char *type;
    int32 id;
    int32 lastItem;  // of a string list; 0 for another type
    const char *reader;
  };
  const Read reads[] = {
      {"PTH#", 102, 0, "the chain's further files"},
      {"PTH#", 200, 0, "VIs opened at start-up"},
      {"vers", 1, 0, "version check"},
      {"vers", 2, 0, "version check"},
      {"vers", 3, 0, "version check"},
      {"vers", 4, 0, "version check, oldest readable VI"},
      {"vers", 5, 0, "version check, region of the error texts"},
      {"EXTL", 0, 0, "external-code tables"},
      {"EXTL", 1, 0, "external-code tables"},
      {"STR#", 502, 2, "path display texts"},
      {"STR#", 11400, kTokenCount, "configuration token names"},
      {"STR#", 29370, 3, "disk-space check"},
      {"STR#", 18400, 7, "plug-in VI names"},
      {"STR#", 18401, 2, "plug-in output name"},
      {"STR#", 301, 3, "clipboard VI name"},
      {"STR ", 2002, 0, "floating-point error alert"},
      {"STRG", 1202, 0, "help text"},
      {"STR#", 14545, 13, "load and library alerts"},
      {"STR ", 81, 0, "load-failure alert"},
      {"STR#", 14547, 33, "load-failure alert: item 1 and load errors 2 to 33"},
      {"STR#", 14200, 7, "why a VI cannot run"},
      {"STR ", 2023, 0, "panel that would hold its own VI"},
      {"STR#", 313, 3, "run error report"},
      {"STR#", 10008, 1, "error cluster source format"},
      {"STR#", 11190, 1, "unit label too long"},
      {"STR#", 14551, 26, "VI library operations"},
      {"ICN#", 5501, 0, "default VI icon"},
      {"CLR#", 1003, 0, "system colour list"},
      {"PALT", 1001, 0, "application palette"},
      {"PALT", 2000, 0, "preferred colours"},
      {"4BCT", 401, 0, "colours of 4-bit colour numbers"},
      {"8BCT", 800, 0, "colours of 8-bit colour numbers"},
      {"4BIT", 401, 0, "colour numbers of 4-bit palette indexes"},
      {"8BIT", 800, 0, "colour numbers of 8-bit palette indexes, alternate colour mode"},
      {"8BIT", 805, 0, "colour numbers of 8-bit palette indexes"},
      {"4BIT", 410, 0, "4-bit palette indexes of colour numbers"},
      {"8BIT", 810, 0, "8-bit palette indexes of colour numbers, alternate colour mode"},
      {"8BIT", 820, 0, "8-bit palette indexes of colour numbers"},
  };
  for (const Read &r : reads) {
    SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.id) + ": " + r.reader);
    if (r.lastItem) {
      EXPECT_NE(Item(r.id, r.lastItem), "<missing>");
      EXPECT_NE(Item(r.id, r.lastItem), "");
    } else {
      EXPECT_FALSE(Resource(r.type, r.id).empty());
    }
  }
}

// The load-failure alert's texts: the format takes the VI's name; item 1
// the load error's number and its item; the version items two versions.
TEST_F(ZrappFileTest, TheLoadFailureTextsTakeTheirArguments) {
  const Bytes format = Resource("STR ", 81);
  ASSERT_FALSE(format.empty());
  const std::string first(format.begin() + 1, format.end());
  EXPECT_EQ(first.find("%p"), first.rfind("%p")) << first;
  EXPECT_NE(first.find("%p"), std::string::npos) << first;
  // Item 1 is the format (and the text of load error 1); the item of load
  // error n is item n.
  EXPECT_EQ(Item(14547, 1), "Load error %d: %p");
  EXPECT_EQ(Item(14547, 34), "<missing>");
  for (int32 error = 2; error <= 33; ++error) {
    const std::string item = Item(14547, error);
    size_t conversions = 0;
    for (size_t at = item.find('%'); at != std::string::npos; at = item.find('%', at + 1)) ++conversions;
    const bool version = error >= 9 && error <= 11;
    EXPECT_EQ(conversions, version ? 2u : 0u) << error << ": " << item;
  }
}

// The default icon: the one-bit icon and its mask, the four- and eight-bit
// pictures of 32 x 32 pixels, read as an icon family from the chain.
TEST_F(ZrappFileTest, TheDefaultIconIsAWholeFamily) {
  EXPECT_EQ(Resource("ICN#", 5501).size(), 2u * 32 * 4);
  EXPECT_EQ(Resource("icl4", 5501).size(), 32u * 16);
  EXPECT_EQ(Resource("icl8", 5501).size(), 32u * 32);
  // The mask covers the whole square.
  const Bytes icon = Resource("ICN#", 5501);
  ASSERT_EQ(icon.size(), 256u);
  EXPECT_EQ(Bytes(icon.begin() + 128, icon.end()), Bytes(128, 0xFF));
}

// The first entries of each colour resource, byte by byte: the words are
// big-endian; the palette pairs {4-bit, 8-bit} colours after its count;
// colour numbers run from white down the cubes.
TEST_F(ZrappFileTest, TheColourResourcesStartAsWrittenDown) {
  const struct {
    const char *type;
    int32 id;
    size_t size;
    Bytes first;
  } kResources[] = {
      {"CLR#", 1003, 4 * 57, {0, 0, 0, 56, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 2}},
      {"PALT", 1001, 4 * 443, {0, 0, 0, 221, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0x33, 0, 0, 0, 0x80, 0, 0, 0, 0x66}},
      {"PALT", 2000, 4 * 9, {0, 0, 0, 8, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF}},
      {"8BCT", 800, 4 * 221, {0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xCC, 0, 0xFF, 0xFF, 0x99}},
      {"4BCT", 401, 4 * 129, {0, 0xFF, 0xFF, 0xFF, 0, 0xFF, 0xFF, 0xC0, 0, 0xFF, 0xFF, 0x80}},
      {"8BIT", 800, 221, {220, 214, 213, 212}},
      {"8BIT", 805, 221, {220, 214, 213, 212}},
      {"4BIT", 401, 129, {128, 123, 122, 121}},
      {"8BIT", 810, 221, {215, 214, 213, 212}},
      {"8BIT", 820, 221, {215, 214, 213, 212}},
      {"4BIT", 410, 129, {124, 123, 122, 121}},
  };
  for (const auto &r : kResources) {
    SCOPED_TRACE(std::string(r.type) + " " + std::to_string(r.id));
    const Bytes bytes = Resource(r.type, r.id);
    ASSERT_EQ(bytes.size(), r.size);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(r.first.size())), r.first);
  }
  // The extra greys close the 8-bit palette: entry 216's pair, then the
  // last entry's; the 8-bit colour numbers end with the greys and black.
  const Bytes palette = Resource("PALT", 1001);
  ASSERT_EQ(palette.size(), 4u * 443);
  EXPECT_EQ(Bytes(palette.begin() + 4 * 433, palette.begin() + 4 * 435), (Bytes{0, 0, 0, 0, 0, 0x19, 0x19, 0x19}));
  EXPECT_EQ(Bytes(palette.end() - 8, palette.end()), (Bytes{0, 0, 0, 0, 0, 0xE5, 0xE5, 0xE5}));
  const Bytes colours8 = Resource("8BCT", 800);
  ASSERT_EQ(colours8.size(), 4u * 221);
  EXPECT_EQ(Bytes(colours8.end() - 12, colours8.end()), (Bytes{0, 0x4C, 0x4C, 0x4C, 0, 0x19, 0x19, 0x19, 0, 0, 0, 0}));
}
