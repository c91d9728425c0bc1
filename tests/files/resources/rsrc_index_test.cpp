// The lookup structures of open resource files staying in step with them:
// the index of (type, id) keys through adds, removals, replacements,
// updates, closing and reopening, over many types; maps the index must not
// answer for; the handle cache as resources and files go; refnums that
// share a slot of the refnum table; and lookups while other threads open,
// change and close files.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "files/resources/rsrc_internal.h"
#include "tests/files/resources/rsrc_fixture.h"

namespace {

using Key = std::pair<std::string, int32>;
using Contents = std::map<Key, Bytes>;

UHandle RsrcIndexNewHandle(const Bytes &bytes) {
  UHandle h = nullptr;
  EXPECT_EQ(AZNewHandleFromPtr(bytes.data(), &h, int32(bytes.size())), 0);
  return h;
}

// Every resource of the model through RGet and RExists, and around each
// one the ids next to it and the keys of absent, also through both: 15.
void ExpectLookups(ResRefnum r, const Contents &model, const std::vector<Key> &absent = {}) {
  std::vector<Key> probes = absent;
  for (const auto &[key, bytes] : model) {
    UHandle h = nullptr;
    ASSERT_EQ(RGet(r, Code(key.first.c_str()), key.second, &h), 0) << key.first << " " << key.second;
    EXPECT_EQ(HandleBytes(h), bytes) << key.first << " " << key.second;
    int32 flag = 0;
    EXPECT_EQ(RExists(r, Code(key.first.c_str()), key.second, &flag), 0);
    EXPECT_EQ(flag, 1);
    for (int32 near : {key.second - 1, key.second + 1})
      if (!model.count(Key(key.first, near))) probes.emplace_back(key.first, near);
  }
  for (const Key &key : probes) {
    if (model.count(key)) continue;
    UHandle h = reinterpret_cast<UHandle>(1);
    EXPECT_EQ(RGet(r, Code(key.first.c_str()), key.second, &h), 15) << key.first << " " << key.second;
    EXPECT_EQ(h, nullptr);
    int32 flag = 1;
    EXPECT_EQ(RExists(r, Code(key.first.c_str()), key.second, &flag), 15);
    EXPECT_EQ(flag, 0);
  }
}

// Removes one resource through its handle.
void RemoveResource(ResRefnum r, const Key &key) {
  UHandle h = nullptr;
  ASSERT_EQ(RGet(r, Code(key.first.c_str()), key.second, &h), 0);
  ASSERT_EQ(RRemove(h, r), 0);
  AZDisposeHandle(h);
}

enum class Op { kAdd, kRemove, kReplace, kUpdate, kReopen };

struct Step {
  const char *what;
  Op op;
  const char *type;
  int32 id;
  const char *data;
};

// Each step moves reference entries of the map in another way; the keys
// that went are probed after every step.
const Step kSteps[] = {
    {"first resource of the file", Op::kAdd, "BBBB", 10, "b10"},
    {"id before the others", Op::kAdd, "BBBB", 5, "b5"},
    {"id after the others", Op::kAdd, "BBBB", 20, "b20"},
    {"id between", Op::kAdd, "BBBB", 15, "b15"},
    {"new type", Op::kAdd, "AAAA", 1, "a1"},
    {"negative id of a new type", Op::kAdd, "CCCC", -7, "c-7"},
    {"id in the first type", Op::kAdd, "BBBB", 12, "b12"},
    {"id in the last type", Op::kAdd, "CCCC", 3, "c3"},
    {"replace", Op::kReplace, "BBBB", 15, "b15, longer now"},
    {"update", Op::kUpdate, "", 0, ""},
    {"remove in the middle of a list", Op::kRemove, "BBBB", 12, ""},
    {"remove the only id of a type", Op::kRemove, "AAAA", 1, ""},
    {"add to a type after a removed one", Op::kAdd, "CCCC", 0, "c0"},
    {"reopen", Op::kReopen, "", 0, ""},
    {"add after reopening", Op::kAdd, "DDDD", 4, "d4"},
    {"remove the first of a list", Op::kRemove, "BBBB", 5, ""},
    {"remove the first of the first type", Op::kRemove, "BBBB", 10, ""},
    {"remove the first of the first type again", Op::kRemove, "BBBB", 15, ""},
    {"remove the first type with its last id", Op::kRemove, "BBBB", 20, ""},
    {"remove the last type", Op::kRemove, "DDDD", 4, ""},
    {"remove", Op::kRemove, "CCCC", -7, ""},
    {"remove", Op::kRemove, "CCCC", 0, ""},
    {"remove the last resource", Op::kRemove, "CCCC", 3, ""},
    {"add to the emptied file", Op::kAdd, "BBBB", 10, "b10 again"},
    {"reopen the file", Op::kReopen, "", 0, ""},
};

TEST_F(RsrcTest, EveryEditKeepsTheLookupsInStep) {
  ASSERT_EQ(RCreateFile(P("e.rsrc"), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
  ResRefnum r = Open("e.rsrc", 0);
  Contents model;
  std::vector<Key> gone;
  for (const Step &step : kSteps) {
    SCOPED_TRACE(step.what);
    const Key key(step.type, step.id);
    switch (step.op) {
      case Op::kAdd:
        ASSERT_EQ(RAdd(RsrcIndexNewHandle(BytesOf(step.data)), r, Code(step.type), step.id, nullptr), 0);
        model[key] = BytesOf(step.data);
        break;
      case Op::kRemove:
        RemoveResource(r, key);
        model.erase(key);
        gone.push_back(key);
        break;
      case Op::kReplace:
        ASSERT_EQ(static_cast<ZRResFile *>(ResGetFile(r))->ReplaceBytes(step.data, int32(strlen(step.data)),
                                                                        Code(step.type), step.id),
                  0);
        model[key] = BytesOf(step.data);
        break;
      case Op::kUpdate:
        ASSERT_EQ(RUpdateFile(r), 0);
        break;
      case Op::kReopen:
        ASSERT_EQ(Close(r), 0);
        r = Open("e.rsrc", 1);
        ExpectLookups(r, model, gone);
        ASSERT_EQ(Close(r), 0);
        r = Open("e.rsrc", 0);
        break;
    }
    ExpectLookups(r, model, gone);
  }
}

// Four-character codes "T000" to "T999".
std::string TypeName(int32 k) {
  char text[5];
  snprintf(text, sizeof text, "T%03d", int(k));
  return text;
}

TEST_F(RsrcTest, ManyTypesStayInStepThroughAddsRemovalsAndReopening) {
  constexpr int32 kTypes = 100, kPerType = 12;
  std::vector<Key> keys;
  for (int32 k = 0; k < kTypes; ++k)
    for (int32 n = 0; n < kPerType; ++n) keys.emplace_back(TypeName(k), n * 5 - 20);
  std::mt19937 rng(7);
  std::shuffle(keys.begin(), keys.end(), rng);
  ASSERT_EQ(RCreateFile(P("m.rsrc"), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
  ResRefnum r = Open("m.rsrc", 0);
  Contents model;
  for (const Key &key : keys) {
    const Bytes bytes = BytesOf(key.first + ":" + std::to_string(key.second));
    ASSERT_EQ(RAdd(RsrcIndexNewHandle(bytes), r, Code(key.first.c_str()), key.second, nullptr), 0);
    model[key] = bytes;
  }
  const std::vector<Key> unknownType = {{"T100", 0}, {"TXXX", -20}};
  ExpectLookups(r, model, unknownType);
  // Half of them go, whole types among them.
  std::vector<Key> gone;
  for (const Key &key : keys) {
    const int32 type = std::stoi(key.first.substr(1));
    if (type % 10 == 3 || rng() % 2 == 0) {
      RemoveResource(r, key);
      model.erase(key);
      gone.push_back(key);
    }
  }
  ExpectLookups(r, model, gone);
  ASSERT_EQ(Close(r), 0);
  r = Open("m.rsrc", 1);
  ExpectLookups(r, model, gone);
  int32 types = 0;
  ASSERT_EQ(RCountTypes(r, &types), 0);
  EXPECT_EQ(types, kTypes - kTypes / 10);
}

// Maps that open although a type is listed twice or its ids are out of
// order: lookups answer what a search of the type list and a binary search
// of the first list of the type answer, before and after an add.
struct OddMapCase {
  const char *what;
  Bytes file;
  Contents found;
  std::vector<Key> missing;
};

// Offsets inside the stored file made by the builder.
size_t MapAt(const Bytes &file) { return GetBig32(file, 16); }
size_t TypeCodeAt(const Bytes &file, int32 k) { return MapAt(file) + 56 + 12 * size_t(k); }
size_t RefIdAt(const Bytes &file, int32 types, int32 i) { return MapAt(file) + 56 + 12 * size_t(types) + 20 * size_t(i); }

Bytes TypeListedTwice() {
  Bytes file = RsrcBuilder().TypeOrder({"TEXT", "TEX2"}).Add("TEXT", 1, BytesOf("a")).Add("TEX2", 2, BytesOf("b")).Build();
  std::copy_n(reinterpret_cast<const uInt8 *>("TEXT"), 4, file.begin() + long(TypeCodeAt(file, 1)));
  return file;
}

Bytes IdsOutOfOrder() {
  Bytes file =
      RsrcBuilder().Add("TEXT", 1, BytesOf("one")).Add("TEXT", 3, BytesOf("three")).Add("TEXT", 5, BytesOf("five")).Build();
  const int32 ids[] = {5, 1, 3};
  for (int32 i = 0; i < 3; ++i) PutBig32(file, RefIdAt(file, 1, i), uint32_t(ids[i]));
  return file;
}

TEST_F(RsrcTest, MapsWithRepeatedTypesOrUnorderedIdsAnswerAsTheMapSearchDoes) {
  const OddMapCase cases[] = {
      {"type listed twice", TypeListedTwice(), {{{"TEXT", 1}, BytesOf("a")}}, {{"TEXT", 2}}},
      {"ids out of order",
       IdsOutOfOrder(),
       {{{"TEXT", 1}, BytesOf("three")}, {{"TEXT", 3}, BytesOf("five")}},
       {{"TEXT", 5}}},
  };
  for (const OddMapCase &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("odd.rsrc", c.file);
    for (int32 mode : {1, 0}) {
      const ResRefnum r = Open("odd.rsrc", mode);
      ExpectLookups(r, c.found, c.missing);
      if (mode == 0) {
        // An id past the others goes to the end of the first list.
        ASSERT_EQ(RAdd(RsrcIndexNewHandle(BytesOf("added")), r, Code("TEXT"), 100, nullptr), 0);
        Contents after = c.found;
        after[Key("TEXT", 100)] = BytesOf("added");
        ExpectLookups(r, after, c.missing);
      }
      ASSERT_EQ(Close(r), 0);
      WriteBytes("odd.rsrc", c.file);
    }
  }
}

// Each row: a way a fetched resource's holder goes while its handle is
// the last one handed out. The calls that name the resource by that handle
// then find no resource (and the sanitizer build sees no freed holder
// used).
struct GoneCase {
  const char *what;
  std::function<void(ResRefnum, UHandle)> letGo;
  bool handleStaysTheCallers;
  bool fileStaysOpen;
};

TEST_F(RsrcTest, HandlesOfResourcesThatWentAreNoResources) {
  const GoneCase cases[] = {
      {"released", [](ResRefnum, UHandle h) { ASSERT_EQ(RRelease(h), 0); }, false, true},
      {"detached", [](ResRefnum, UHandle h) { ASSERT_EQ(RDetach(h), 0); }, true, true},
      {"removed", [](ResRefnum r, UHandle h) { ASSERT_EQ(RRemove(h, r), 0); }, true, true},
      {"file closed", [this](ResRefnum r, UHandle) { ASSERT_EQ(Close(r), 0); }, false, false},
  };
  const Bytes file = RsrcBuilder().Add("TEXT", 1, BytesOf("one")).Add("TEXT", 2, BytesOf("two")).Build();
  for (const GoneCase &c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes("g.rsrc", file);
    const ResRefnum r = Open("g.rsrc", 0);
    UHandle other = nullptr, h = nullptr;
    ASSERT_EQ(RGet(r, Code("TEXT"), 2, &other), 0);
    ASSERT_EQ(RGet(r, Code("TEXT"), 1, &h), 0);
    int32 id = 0;
    ASSERT_EQ(RGetInfo(h, &id, nullptr, nullptr), 0);
    EXPECT_EQ(id, 1);
    c.letGo(r, h);
    int32 size = 0;
    EXPECT_EQ(RGetInfo(h, &id, nullptr, nullptr), 15);
    EXPECT_EQ(RSize(h, &size), 15);
    EXPECT_EQ(RChanged(h), 15);
    if (c.handleStaysTheCallers) {
      EXPECT_EQ(HandleBytes(h), BytesOf("one"));
      AZDisposeHandle(h);
    }
    if (!c.fileStaysOpen) continue;
    // The other resource is still known by its handle.
    ASSERT_EQ(RGetInfo(other, &id, nullptr, nullptr), 0);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(Close(r), 0);
  }
}

TEST_F(RsrcTest, HandlesOfAReaderClosedWithItAreNoResources) {
  WriteBytes("o.rsrc", RsrcBuilder().Add("TEXT", 1, BytesOf("one")).Build());
  UHandle h = nullptr;
  {
    RFReadWrite reader;
    ASSERT_EQ(reader.Open(P("o.rsrc"), 1), 0);
    const ResRefnum r = reader.Refnum();
    ASSERT_NE(r, 0);
    ASSERT_EQ(RGet(r, Code("TEXT"), 1, &h), 0);
    ASSERT_EQ(RGetInfo(h, nullptr, nullptr, nullptr), 0);
  }
  EXPECT_EQ(RGetInfo(h, nullptr, nullptr, nullptr), 15);
}

TEST_F(RsrcTest, RefnumsSharingATableSlotStayApart) {
  // More chains than the table has slots: later refnums share slots with
  // earlier ones and are found in the jar.
  constexpr int32 kChains = 1100;
  WriteBytes("a.rsrc", RsrcBuilder().Add("TEXT", 1, BytesOf("A")).Build());
  WriteBytes("b.rsrc", RsrcBuilder().Add("TEXT", 1, BytesOf("B")).Build());
  const ResRefnum files[] = {Open("a.rsrc", 1), Open("b.rsrc", 1)};
  std::vector<ResRefnum> chains(kChains);
  for (int32 i = 0; i < kChains; ++i) ASSERT_EQ(ROpenChain(&chains[i], 1, &files[i % 2]), 0);
  auto expectChains = [&](int32 closedEvery) {
    for (int32 i = 0; i < kChains; ++i) {
      UHandle h = nullptr;
      if (closedEvery && i % closedEvery == 0) {
        EXPECT_EQ(RGet(chains[i], Code("TEXT"), 1, &h), 13) << i;
      } else {
        ASSERT_EQ(RGet(chains[i], Code("TEXT"), 1, &h), 0) << i;
        EXPECT_EQ(HandleBytes(h), BytesOf(i % 2 ? "B" : "A")) << i;
      }
    }
  };
  expectChains(0);
  for (int32 i = 0; i < kChains; i += 3) EXPECT_EQ(RCloseFile(chains[i]), 13);
  expectChains(3);
  // New chains take the freed entries.
  for (int32 i = 0; i < kChains; i += 3) ASSERT_EQ(ROpenChain(&chains[i], 1, &files[i % 2]), 0);
  expectChains(0);
  for (ResRefnum chain : chains) EXPECT_EQ(RCloseFile(chain), 13);
}

TEST_F(RsrcTest, LookupsWhileAnotherThreadOpensChangesAndClosesFiles) {
  RsrcBuilder shared;
  for (int32 id = 1; id <= 30; ++id) shared.Add("DATA", id, Bytes(size_t(id), uInt8(id)));
  WriteBytes("s.rsrc", shared.Build());
  WriteBytes("gone.rsrc", shared.Build());
  const ResRefnum common = Open("s.rsrc", 1);
  const ResRefnum closed = Open("gone.rsrc", 1);
  ASSERT_EQ(Close(closed), 0);
  ASSERT_EQ(RCreateFile(P("w.rsrc"), 0, Code("ZORL"), Code("ZRRS"), 0), 0);
  const Path own = P("w.rsrc");

  std::atomic<bool> done{false};
  std::atomic<int32> failures{0};
  std::thread changer([&] {
    for (int32 round = 0; round < 60; ++round) {
      ResRefnum r = 0;
      if (ROpenFile(own, 0, &r, nullptr, nullptr) != 0) {
        ++failures;
        continue;
      }
      for (int32 id = 0; id < 5; ++id)
        if (RAdd(AZNewHandle(size_t(id)), r, Code("MINE"), round * 10 + id, nullptr) != 0) ++failures;
      UHandle h = nullptr;
      if (RGet(r, Code("MINE"), round * 10 + 2, &h) != 0 || RRemove(h, r) != 0) ++failures;
      AZDisposeHandle(h);
      if (RCloseFile(r) != 0) ++failures;
    }
    done = true;
  });
  for (int32 i = 0; !done || i < 200; ++i) {
    const int32 id = 1 + i % 30;
    UHandle h = nullptr;
    if (RGet(common, Code("DATA"), id, &h) != 0 || AZGetHandleSize(h) != id) ++failures;
    if (RGet(closed, Code("DATA"), id, &h) != 13) ++failures;
  }
  changer.join();
  EXPECT_EQ(failures.load(), 0);
  const ResRefnum r = Open("w.rsrc", 1);
  int32 count = 0;
  ASSERT_EQ(RCount(r, Code("MINE"), &count), 0);
  EXPECT_EQ(count, 60 * 4);
}

}  // namespace
