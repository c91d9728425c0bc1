// The tags of VIs and panel objects: stored tag lists and panel tags read
// in the forms of the engines that wrote them (reserved words, counts in
// the other byte order), hostile streams refused, setting and getting,
// the registry following copied and disposed objects, and the tags of a
// VI file read without loading the VI. Stored forms are written by hand.
#include <memory>
#include <string>
#include <vector>

#include "fixtures/vi_builder.h"
#include "tests/files/resources/rsrc_fixture.h"
#include "tests/support/leak_check.h"
#include "zr/editor.h"
#include "zr/streams.h"
#include "zr/variant.h"
#include "zr/vi.h"
#include "zr/vi_tags.h"

namespace {

constexpr uInt32 kCurrent = 0x07158001;
constexpr uInt32 kReservedWords = 0x06200000;  // a reserved word per tag, no count repair
constexpr uInt32 kRepairedCounts = 0x06000000;  // reserved words and counts that may be turned
constexpr uInt32 kObjectWords = 0x06502014;     // no reserved words, 4 bytes after each object

alignas(4) const uInt8 kViTagsI32Native[] = {4, 0, 3, 0};
const TypeDesc *I32() { return reinterpret_cast<const TypeDesc *>(kViTagsI32Native); }

void Be32(Bytes &b, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
}
void Name(Bytes &b, const std::string &name) {
  Be32(b, uint32_t(name.size()));
  b.insert(b.end(), name.begin(), name.end());
}
// Flattened variants: {length, descriptor, value, attribute count 0}.
void I32Variant(Bytes &b, uint32_t value) {
  for (uint32_t w : {16u, 0x00040003u, value, 0u}) Be32(b, w);
}
void EmptyVariant(Bytes &b) {
  for (uint32_t w : {12u, 0x00040000u, 0u}) Be32(b, w);
}

struct StoredTag {
  std::string name;
  int32 value;  // -1: a tag without a value
};
// A stored tag list; reserved adds the reserved word older engines wrote
// after each name.
Bytes TagList(const std::vector<StoredTag> &tags, bool reserved = false) {
  Bytes b;
  Be32(b, uint32_t(tags.size()));
  for (const StoredTag &t : tags) {
    Name(b, t.name);
    if (reserved) Be32(b, 0xDEADBEEF);
    if (t.value < 0) EmptyVariant(b);
    else I32Variant(b, uint32_t(t.value));
  }
  return b;
}

LStrHandle LStrOf(const std::string &text) {
  LStrHandle h = nullptr;
  EXPECT_EQ(LStrFromPtr(&h, int32(text.size()), text.data()), 0);
  return h;
}

// A name held for the test.
struct TagName {
  explicit TagName(const std::string &text) : h(LStrOf(text)) {}
  ~TagName() { (void)DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
  const LStr *get() const { return *h; }
  LStrHandle h;
};

// What a list holds: the names in order, each value (-1 none), flags.
struct Held {
  std::string name;
  int32 value;
  int32 flags;
  bool operator==(const Held &) const = default;
};
std::vector<Held> Contents(const VITagList &list) {
  std::vector<Held> held;
  for (int32 i = 0; i < list.records.Count(); ++i) {
    const VITagRecord *r = *list.records.At(i);
    int32 value = -1;
    if (r->value) {
      EXPECT_EQ(r->value->GetContents(&value, I32()), 0);
    }
    held.push_back({std::string(reinterpret_cast<const char *>((*r->name)->str), size_t((*r->name)->cnt)), value,
                    r->flags});
  }
  return held;
}

MgErr ReadList(VITagList *list, const Bytes &stored, uInt32 version) {
  MemInputBuf source(stored.data(), int32(stored.size()));
  ZRDataReader reader(&source, version, 0, &kBigEndianizer);
  return VITagListRead(list, &reader, kVITagLoadedFlags);
}

class VITagsTest : public RsrcTest {};

TEST_F(VITagsTest, StoredTagListsReadInTheFormOfTheirEngine) {
  Bytes turned = TagList({{"one", 1}}, true);
  turned[0] = 1, turned[3] = 0;  // the count 1 in the other byte order
  Bytes turnedTooLarge = TagList({{"one", 1}}, true);
  turnedTooLarge[1] = 1;  // 0x00010001 turned is still too large
  struct Case {
    const char *what;
    Bytes stored;
    uInt32 version;
    MgErr err;
    std::vector<Held> held;
  } cases[] = {
      {"current form", TagList({{"alpha", 7}, {"beta", -1}}), kCurrent, 0, {{"alpha", 7, 1}, {"beta", -1, 1}}},
      {"reserved words", TagList({{"alpha", 7}, {"beta", 9}}, true), kReservedWords, 0,
       {{"alpha", 7, 1}, {"beta", 9, 1}}},
      {"count turned", turned, kRepairedCounts, 0, {{"one", 1, 1}}},
      {"count too large after turning", turnedTooLarge, kRepairedCounts, kErrArg, {}},
      {"a name again replaces its value in place", TagList({{"a", 1}, {"b", 2}, {"a", 3}}), kCurrent, 0,
       {{"a", 3, 1}, {"b", 2, 1}}},
      {"negative count", Bytes{0xFF, 0xFF, 0xFF, 0xFE}, kCurrent, 0, {}},
      {"empty name", TagList({{"", 1}}), kCurrent, kErrArg, {}},
  };
  for (const Case &c : cases) {
    VITagList list;
    EXPECT_EQ(ReadList(&list, c.stored, c.version), c.err) << c.what;
    EXPECT_EQ(Contents(list), c.held) << c.what;
  }
}

// Damaged lists end the read with an error; the tags read before stay.
TEST_F(VITagsTest, HostileTagListsGiveErrorsAndKeepWhatWasRead) {
  const Bytes sound = TagList({{"alpha", 7}, {"beta", 9}});
  Bytes badLength = sound;
  badLength[16] = 20;  // alpha's variant claims more than its form holds
  Bytes hugeName = TagList({{"alpha", 7}});
  hugeName[4] = 0x7F;  // a name longer than the stream
  Bytes hugeCount = TagList({{"alpha", 7}});
  hugeCount[0] = 0x7F;
  struct Case {
    const char *what;
    Bytes stored;
    size_t kept;
  } cases[] = {
      {"cut inside the second tag", Bytes(sound.begin(), sound.end() - 5), 1},
      {"variant length not its form", badLength, 0},
      {"name past the end", hugeName, 0},
      {"count past the tags", hugeCount, 1},
      {"nothing after the count", Bytes{0, 0, 0, 2}, 0},
      {"no count", Bytes{0, 0}, 0},
  };
  for (const Case &c : cases) {
    ExpectNoLeak(c.what, [&] {
      VITagList list;
      EXPECT_NE(ReadList(&list, c.stored, kCurrent), 0) << c.what;
      EXPECT_EQ(size_t(list.records.Count()), c.kept) << c.what;
    });
  }
}

TEST_F(VITagsTest, SettingAgainKeepsThePlaceAndHandsBackTheOldValue) {
  ExpectNoLeak("set, get, copy", [] {
    VITagList list;
    ZrVariant *value = ZrVariantNew();
    int32 n = 1;
    ASSERT_EQ(value->SetContents(&n, I32(), 0), 0);
    const TagName first("first"), second("second"), missing("missing");
    ASSERT_EQ(VITagListSet(&list, first.get(), nullptr, value, nullptr), 0);
    ASSERT_EQ(VITagListSet(&list, second.get(), nullptr, nullptr, nullptr), 0);
    n = 2;
    ASSERT_EQ(value->SetContents(&n, I32(), 0), 0);
    const int32 flags = 5;
    ZrVariant *previous = nullptr;
    ASSERT_EQ(VITagListSet(&list, first.get(), &flags, value, &previous), 0);
    ASSERT_NE(previous, nullptr);
    int32 old = 0;
    EXPECT_EQ(previous->GetContents(&old, I32()), 0);
    EXPECT_EQ(old, 1);
    EXPECT_EQ(Contents(list), (std::vector<Held>{{"first", 2, 5}, {"second", -1, 0}}));

    // Getting a missing tag empties the caller's value.
    Bool32 found = 1;
    EXPECT_EQ(VITagListGet(&list, missing.get(), &found, nullptr, &previous), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(previous, nullptr);
    int32 gotFlags = 0;
    EXPECT_EQ(VITagListGet(&list, first.get(), &found, &gotFlags, &previous), 0);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(gotFlags, 5);
    EXPECT_EQ(previous->GetContents(&old, I32()), 0);
    EXPECT_EQ(old, 2);

    EXPECT_EQ(VITagListSet(&list, nullptr, nullptr, value, nullptr), kErrArg);
    VITagList copy;
    EXPECT_EQ(VITagListCopyInto(&list, &copy), 0);
    EXPECT_EQ(Contents(copy), Contents(list));
    EXPECT_EQ(VITagListClear(&list), 2);
    EXPECT_EQ(list.records.Count(), 0);
    ZrVariantDestroy(previous, 1);
    ZrVariantDestroy(value, 1);
  });
}

// Panel tags: {(older) reserved word, count, per object: offset, (older)
// 4 bytes, its tag list}.
Bytes PanelTags(const std::vector<std::pair<int32, Bytes>> &objects, uInt32 version) {
  Bytes b;
  if (version < 0x06502013) Be32(b, 0xDEADBEEF);
  Be32(b, uint32_t(objects.size()));
  for (const auto &[object, tags] : objects) {
    Be32(b, uint32_t(object));
    if (version < 0x06502016) Be32(b, 0xDEADBEEF);
    b.insert(b.end(), tags.begin(), tags.end());
  }
  return b;
}

MgErr ReadPanel(ObjTags *registry, ObjHeap heap, const Bytes &stored, uInt32 version) {
  MemInputBuf source(stored.data(), int32(stored.size()));
  ZRDataReader reader(&source, version, 0, &kBigEndianizer);
  return ObjTagsRead(registry, heap, &reader, kVITagLoadedFlags);
}

TEST_F(VITagsTest, PanelTagsGoToTheirObjectsInEveryForm) {
  ObjHeap heap = reinterpret_cast<ObjHeap>(0x1000);  // a key only: never followed
  for (uInt32 version : {kCurrent, kObjectWords, kReservedWords}) {
    const bool reserved = version < 0x06502013;
    ObjTags registry;
    const Bytes stored = PanelTags({{0x40, TagList({{"a", 1}}, reserved)},
                                    {0x80, TagList({{"b", 2}, {"c", -1}}, reserved)},
                                    {0xC0, TagList({}, reserved)}},
                                   version);
    ASSERT_EQ(ReadPanel(&registry, heap, stored, version), 0) << std::hex << version;
    ASSERT_NE(ObjTagsOf(&registry, heap, 0x40), nullptr);
    ASSERT_NE(ObjTagsOf(&registry, heap, 0x80), nullptr);
    EXPECT_EQ(Contents(*ObjTagsOf(&registry, heap, 0x40)), (std::vector<Held>{{"a", 1, 1}}));
    EXPECT_EQ(Contents(*ObjTagsOf(&registry, heap, 0x80)), (std::vector<Held>{{"b", 2, 1}, {"c", -1, 1}}));
    EXPECT_EQ(ObjTagsOf(&registry, heap, 0xC0), nullptr);  // no tags, no entry
    EXPECT_EQ(registry.entries.Count(), 2);

    const TagName b("b");
    Bool32 found = 0;
    ZrVariant *value = nullptr;
    EXPECT_EQ(ObjTagGet(&registry, heap, 0x80, b.get(), &found, nullptr, &value), 0);
    EXPECT_EQ(found, 1);
    EXPECT_NE(value, nullptr);
    EXPECT_EQ(ObjTagGet(&registry, heap, 0x44, b.get(), &found, nullptr, &value), 0);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(value, nullptr);  // emptied
  }
  ObjTags registry;
  Bytes cut = PanelTags({{0x40, TagList({{"a", 1}})}, {0x80, TagList({{"b", 2}})}}, kCurrent);
  cut.resize(cut.size() - 3);
  EXPECT_NE(ReadPanel(&registry, heap, cut, kCurrent), 0);
  EXPECT_NE(ObjTagsOf(&registry, heap, 0x40), nullptr);
  EXPECT_EQ(ObjTagsOf(&registry, heap, 0x80), nullptr);
  Bytes tooMany = PanelTags({}, kRepairedCounts);
  tooMany[4] = 0x7F, tooMany[6] = 1;  // 0x7F000100, turned still too large
  EXPECT_EQ(ReadPanel(&registry, heap, tooMany, kRepairedCounts), kErrArg);
}

// The registry follows the objects: a disposed object or heap loses its
// tags, a copied object takes them to the VI of its new heap.
TEST_F(VITagsTest, RegistryFollowsDisposedAndCopiedObjects) {
  ExpectNoLeak("registry", [] {
    VI source, dest;
    ObjHeap heap = NewObjHeap(400, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
    ObjHeap destHeap = NewObjHeap(400, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
    ASSERT_TRUE(heap && destHeap);
    *reinterpret_cast<VI **>(reinterpret_cast<uInt8 *>(*destHeap) + (*destHeap)->root + kHdrExtOwnerVI) = &dest;
    source.objTags = new ObjTags;
    ASSERT_EQ(ReadPanel(source.objTags, heap,
                        PanelTags({{0x40, TagList({{"a", 1}})}, {0x80, TagList({{"b", 2}})}}, kCurrent), kCurrent),
              0);
    VITagsCopyObject(&source, heap, 0x40, destHeap, 0x60);
    ASSERT_NE(dest.objTags, nullptr);
    ASSERT_NE(ObjTagsOf(dest.objTags, destHeap, 0x60), nullptr);
    EXPECT_EQ(Contents(*ObjTagsOf(dest.objTags, destHeap, 0x60)), (std::vector<Held>{{"a", 1, 1}}));
    VITagsCopyObject(&source, heap, 0x44, destHeap, 0x64);  // no tags: nothing made
    EXPECT_EQ(dest.objTags->entries.Count(), 1);

    VITagsDropObject(&source, heap, 0x40);
    EXPECT_EQ(ObjTagsOf(source.objTags, heap, 0x40), nullptr);
    EXPECT_NE(ObjTagsOf(source.objTags, heap, 0x80), nullptr);
    VITagsDropHeap(&source, heap);
    EXPECT_EQ(source.objTags->entries.Count(), 0);
    VITagsDisposeStore(&source);
    VITagsDisposeStore(&dest);
    EXPECT_EQ(dest.objTags, nullptr);
    EXPECT_EQ(DisposeObjHeap(heap), 0);
    EXPECT_EQ(DisposeObjHeap(destHeap), 0);
  });
}

// A VI file's tags without loading the VI: the list of its id, read in
// the form of the version that saved it.
TEST_F(VITagsTest, AVIFilesTagsAreReadWithoutLoadingIt) {
  vifix::VISettings old;
  old.fileVersion = kReservedWords;
  struct Case {
    const char *what;
    Bytes file;
    MgErr err;
    std::vector<Held> held;
  } cases[] = {
      {"current", vifix::VIBuilder().Settings({}).Tags(TagList({{"x", 4}})).Build(), 0, {{"x", 4, 1}}},
      {"older form", vifix::VIBuilder().Settings(old).Tags(TagList({{"x", 4}}, true)).Build(), 0, {{"x", 4, 1}}},
      {"the VI's id", vifix::VIBuilder().Id(9, "t.vi").Settings({}).Raw("ZRSR", vifix::ZRSRBytes({}), 0)
                          .Tags(TagList({{"y", 5}})).Raw("VITS", TagList({{"other", 1}}), 0).Build(),
       0, {{"y", 5, 1}}},
      {"no tags", vifix::VIBuilder().Settings({}).Build(), 0, {}},
      {"damaged tags", vifix::VIBuilder().Settings({}).Tags(Bytes{0, 0, 0, 1, 0}).Build(), kErrBadData, {}},
      {"a control", vifix::VIBuilder("ZRCC").Settings({}).Tags(TagList({{"x", 4}})).Build(), 1059, {}},
  };
  for (const Case &c : cases) {
    WriteBytes("t.vi", c.file);
    Path path = P("t.vi");
    ExpectNoLeak(c.what, [&] {
      VITagList *tags = reinterpret_cast<VITagList *>(1);
      EXPECT_EQ(ReadVIFileTags(path, &tags), c.err) << c.what;
      if (c.err) {
        EXPECT_EQ(tags, nullptr) << c.what;
        return;
      }
      ASSERT_NE(tags, nullptr) << c.what;
      EXPECT_EQ(Contents(*tags), c.held) << c.what;
      delete tags;
    });
  }
  VITagList *tags = nullptr;
  EXPECT_NE(ReadVIFileTags(P("absent.vi"), &tags), 0);
  EXPECT_EQ(tags, nullptr);
}

}  // namespace
