// Whole resource files as plain data: a file written by the test's own
// builder read into the handle (its words checked at their offsets), the
// handle written back as a new file and read again, an empty file, and a
// save that fails part-way leaving no file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/files/resources/rsrc_fixture.h"
#include "files/resources/res_file_edit.h"
#include "zr/strings.h"

namespace {

// One resource as the structure holds it, read from its words by hand:
// type at +0, id at +4, name handle at +8, data handle at +12.
struct Resource {
  std::string type;
  int32 id;
  bool named;
  std::string name;
  std::string data;
  bool operator==(const Resource &) const = default;
};

std::string LText(LStrHandle h) { return std::string(reinterpret_cast<const char *>(LStrBuf(*h)), (*h)->cnt); }

std::vector<Resource> Entries(UHandle data) {
  std::vector<Resource> out;
  int32 count;
  std::memcpy(&count, *data, 4);
  for (int32 i = 0; i < count; ++i) {
    const uInt8 *words = *data + 4 + 16 * i;
    Resource r{std::string(reinterpret_cast<const char *>(words), 4), 0, false, "", ""};
    LStrHandle name, bytes;
    std::memcpy(&r.id, words + 4, 4);
    std::memcpy(&name, words + 8, 4);
    std::memcpy(&bytes, words + 12, 4);
    r.named = name != nullptr;
    if (name) r.name = LText(name);
    r.data = LText(bytes);
    out.push_back(r);
  }
  return out;
}

void Dispose(UHandle data) {
  if (!data) return;
  int32 count;
  std::memcpy(&count, *data, 4);
  for (int32 i = 0; i < count; ++i)
    for (int word : {2, 3}) {
      UHandle h;
      std::memcpy(&h, *data + 4 + 16 * i + 4 * word, 4);
      DSDisposeHandle(h);
    }
  DSDisposeHandle(data);
}

// A structure built by hand from its words.
UHandle Structure(const std::vector<Resource> &resources) {
  UHandle data = DSNewHClr(4 + 16 * resources.size());
  const int32 count = int32(resources.size());
  std::memcpy(*data, &count, 4);
  for (size_t i = 0; i < resources.size(); ++i) {
    const Resource &r = resources[i];
    auto lstr = [](const std::string &text) {
      UHandle h = DSNewHandle(4 + text.size());
      const int32 length = int32(text.size());
      std::memcpy(*h, &length, 4);
      std::memcpy(*h + 4, text.data(), text.size());
      return h;
    };
    UHandle name = r.named ? lstr(r.name) : nullptr, bytes = lstr(r.data);
    uInt8 *words = *data + 4 + 16 * i;
    std::memcpy(words, r.type.data(), 4);
    std::memcpy(words + 4, &r.id, 4);
    std::memcpy(words + 8, &name, 4);
    std::memcpy(words + 12, &bytes, 4);
  }
  return data;
}

using ResFileEditTest = RsrcTest;

const std::vector<Resource> kResources = {
    {"ZRIN", 1, true, "first", std::string("\x00\x01\x02\xFF", 4)},
    {"ZRIN", -4, false, "", "negative id, no name"},
    {"STR#", 300, true, "strings", std::string(3000, 'x')},
    {"icl8", 7, false, "", ""},
};

TEST_F(ResFileEditTest, LoadingReadsEveryResourceTypeByType) {
  RsrcBuilder builder;
  builder.TypeOrder({"ZRIN", "STR#", "icl8"});
  for (const Resource &r : kResources) builder.Add(r.type, r.id, BytesOf(r.data), r.name);
  WriteBytes("built.rsrc", builder.Build());
  UHandle data = nullptr;
  ASSERT_EQ(REdLoadResFile(P("built.rsrc"), &data, 0), kErrNone);
  ASSERT_NE(data, nullptr);
  // Within a type, in id order.
  const std::vector<Resource> expected = {kResources[1], kResources[0], kResources[2], kResources[3]};
  EXPECT_EQ(Entries(data), expected);
  Dispose(data);
}

TEST_F(ResFileEditTest, ARoundTripKeepsTypesIdsNamesAndData) {
  UHandle data = Structure(kResources);
  ASSERT_EQ(REdSaveResFile(P("saved.rsrc"), data, Code("ZRRS")), kErrNone);
  const Bytes file = ReadBytes("saved.rsrc");
  ASSERT_GE(file.size(), 16u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RSRC");
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "ZRRSZORL") << "file type, then the editor's creator";

  UHandle again = nullptr;
  ASSERT_EQ(REdLoadResFile(P("saved.rsrc"), &again, 0), kErrNone);
  std::vector<Resource> sorted = kResources;
  std::swap(sorted[0], sorted[1]);  // ids in order within a type
  std::vector<Resource> read = Entries(again);
  ASSERT_EQ(read.size(), sorted.size());
  // The saved file's types may come in another order: compare as sets.
  for (const Resource &r : sorted) EXPECT_NE(std::find(read.begin(), read.end(), r), read.end()) << r.type << r.id;
  // And through the resource manager itself.
  const ResRefnum file2 = Open("saved.rsrc", 1);
  EXPECT_EQ(Get(file2, "STR#", 300), BytesOf(std::string(3000, 'x')));
  Dispose(again);
  Dispose(data);
}

// More resources than the first growth step holds.
TEST_F(ResFileEditTest, ManyResourcesGrowTheStructure) {
  std::vector<Resource> many;
  for (int32 id = 0; id < 600; ++id) {
    const bool named = id % 3 == 0;
    many.push_back({"ZRRS", id, named, named ? "n" + std::to_string(id) : "", std::to_string(id)});
  }
  UHandle data = Structure(many);
  ASSERT_EQ(REdSaveResFile(P("many.rsrc"), data, Code("ZRRS")), kErrNone);
  UHandle again = nullptr;
  ASSERT_EQ(REdLoadResFile(P("many.rsrc"), &again, 0), kErrNone);
  EXPECT_EQ(Entries(again), many);
  Dispose(again);
  Dispose(data);
}

TEST_F(ResFileEditTest, AnEmptyFileGivesCountZero) {
  WriteBytes("empty.rsrc", RsrcBuilder().Build());
  UHandle data = nullptr;
  ASSERT_EQ(REdLoadResFile(P("empty.rsrc"), &data, 0), kErrNone);
  ASSERT_NE(data, nullptr);
  int32 count = -1;
  std::memcpy(&count, *data, 4);
  EXPECT_EQ(count, 0);
  Dispose(data);
}

TEST_F(ResFileEditTest, FailuresLeaveNothing) {
  // The second resource repeats the first's type and id: it cannot be added.
  UHandle clash = Structure({{"ZRIN", 5, false, "", "a"}, {"ZRIN", 5, true, "b", "b"}});
  EXPECT_NE(REdSaveResFile(P("clash.rsrc"), clash, Code("ZRRS")), kErrNone);
  EXPECT_FALSE(Exists("clash.rsrc")) << "no file left behind";
  Dispose(clash);

  UHandle out = reinterpret_cast<UHandle>(uintptr_t(1));
  EXPECT_NE(REdLoadResFile(P("missing.rsrc"), &out, 0), kErrNone);
  EXPECT_EQ(out, nullptr);
  Write("garbage.rsrc", "not a resource file at all, only text");
  out = reinterpret_cast<UHandle>(uintptr_t(1));
  EXPECT_NE(REdLoadResFile(P("garbage.rsrc"), &out, 0), kErrNone);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(REdLoadResFile(P("garbage.rsrc"), nullptr, 0), kErrArg);
}

// A structure from the caller is checked before any file is made: a count
// past the handle, a resource without data, a name too long for a file.
TEST_F(ResFileEditTest, ABadStructureMakesNoFile) {
  UHandle noData = Structure({{"ZRIN", 1, false, "", "x"}});
  UHandle saved;
  std::memcpy(&saved, *noData + 16, 4);
  std::memset(*noData + 16, 0, 4);
  UHandle longName = Structure({{"ZRIN", 1, true, std::string(256, 'n'), "x"}});
  UHandle overCount = Structure({{"ZRIN", 1, false, "", "x"}});
  const int32 tooMany = 2;
  std::memcpy(*overCount, &tooMany, 4);
  const struct {
    const char *what;
    UHandle data;
  } cases[] = {{"no data handle", noData}, {"a name of 256 bytes", longName}, {"a count past the handle", overCount},
               {"no structure", nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(REdSaveResFile(P("bad.rsrc"), c.data, Code("ZRRS")), kErrArg);
    EXPECT_FALSE(Exists("bad.rsrc"));
  }
  std::memcpy(*noData + 16, &saved, 4);
  const int32 one = 1;
  std::memcpy(*overCount, &one, 4);
  Dispose(noData);
  Dispose(longName);
  Dispose(overCount);
}

}  // namespace
