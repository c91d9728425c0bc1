// The stored form of link info: golden bytes written by hand, the writer
// against the fixture tool's blocks, the reader's round trip, a cut at
// every byte and a hostile table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fixtures/flat_builder.h"
#include "fixtures/link_info_builder.h"
#include "manager/memory/memory_fault.h"
#include "tests/support/engine_setup.h"
#include "tests/support/live_memory.h"
#include "zr/link_info.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {

using vifix::LinkEntry;
using vifix::LinkInfoBytes;
using vifix::LinkSection;

// Checks the stored form of link info from both sides: what LinkInfoWriter puts out and what
// LinkInfoReader and LinkInfoCheck accept. The stored form is big-endian and padded, while
// descriptors are handed to the writer and returned by the reader in machine order. Hand-written
// blocks fix the layout, blocks from the fixture tool then cover more combinations of fields, and
// cut or spoiled blocks must be refused with an exact fault text. A reader is driven in stored
// order: a section, as many entries as it announces, then the section's end. The fixture compares
// handle counts around each test, so paths must be given back.
std::string Text(ConstPStr p) { return std::string(reinterpret_cast<const char *>(p + 1), p[0]); }
// Takes the four bytes of the code as they lie in memory, with no byte swap, so a class code must
// be held in memory in the order of its text.
std::string ClassText(uInt32 code) { return std::string(reinterpret_cast<const char *>(&code), 4); }
// Builds a length byte followed by the text, with no terminator. The length is cut to 8 bits, so
// text must not exceed 255 bytes. Callers keep the vector alive while the writer uses its data.
std::vector<uInt8> LinkInfoFormatPStr(const std::string &text) {
  std::vector<uInt8> p(1, uInt8(text.size()));
  p.insert(p.end(), text.begin(), text.end());
  return p;
}

// An I32 descriptor: stored {00 04 00 03}; in machine order the size word
// 4 and the type word 0x0003.
const Bytes kI32Stored = {0x00, 0x04, 0x00, 0x03};
// Copies native 16-bit numbers, so the bytes follow the host: 04 00 03 00 on a little-endian
// machine, against 00 04 00 03 in the stored form.
Bytes I32Machine() {
  Bytes td(4);
  const uInt16 size = 4, type = 3;
  std::memcpy(td.data(), &size, 2);
  std::memcpy(td.data() + 2, &type, 2);
  return td;
}

// Gives the tests paths that are cleaned up for them and a writer helper that sizes its own
// buffer. The handle counts read in SetUp are the baseline for TearDown, so a test must itself
// dispose of what it obtains outside Relative.
class LinkInfoFormatTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { EnsureManagerCore(); }
  void SetUp() override { before_ = ReadLiveMemory(); }
  void TearDown() override {
    // The fixture's own paths go before the second reading; otherwise they could be counted as
    // handles the test left behind.
    for (Path &p : paths_) FDestroyPath(&p);
    // Handles only: the test's own containers hold heap bytes too.
    const LiveMemory after = ReadLiveMemory();
    EXPECT_EQ(after.azHandles, before_.azHandles);
    EXPECT_EQ(after.dsHandles, before_.dsHandles);
  }
  // Makes a path from exactly two parts, such as {"sub", "x.vi"}; another number leaves it null
  // and fails the expectation. The fixture keeps the path and destroys it in TearDown, so callers
  // must not dispose of it.
  Path Relative(std::vector<std::string> parts) {
    std::vector<std::vector<uInt8>> names;
    for (const std::string &part : parts) names.push_back(LinkInfoFormatPStr(part));
    Path p = nullptr;
    // FMakePath is given pointers into names, which therefore has to be complete before the call
    // and outlive it.
    if (names.size() == 2) p = FMakePath(nullptr, kPathRelative, names[0].data(), names[1].data(), nullptr);
    EXPECT_NE(p, nullptr);
    paths_.push_back(p);
    return p;
  }
  // Runs the same content through two writers. The first has no buffer and serves to measure; the
  // second gets exactly that many bytes, so a difference between the passes shows as an overrun or
  // as unequal sizes. The 0xEE filling makes a byte the writer skipped, padding included, differ
  // from the expected zero.
  Bytes Write(const std::vector<std::pair<uInt32, std::string>> &sections,
              const std::vector<std::vector<LinkInfoEntryOut>> &entries) {
    LinkInfoWriter counter(nullptr, 0);
    WriteInto(counter, sections, entries);
    Bytes out(size_t(counter.Size()), 0xEE);
    LinkInfoWriter writer(out.data(), int32(out.size()));
    WriteInto(writer, sections, entries);
    EXPECT_FALSE(writer.Overran());
    EXPECT_EQ(writer.Size(), counter.Size());
    return out;
  }

 private:
  // The two lists run in parallel: entries[s] belongs to sections[s], so entries needs at least as
  // many lists as there are sections. The count announced in BeginSection comes from the same list
  // that is then added, which keeps the two in agreement.
  static void WriteInto(LinkInfoWriter &w, const std::vector<std::pair<uInt32, std::string>> &sections,
                        const std::vector<std::vector<LinkInfoEntryOut>> &entries) {
    for (size_t s = 0; s < sections.size(); ++s) {
      const std::vector<uInt8> name = LinkInfoFormatPStr(sections[s].second);
      w.BeginSection(sections[s].first, name.data(), uInt32(entries[s].size()));
      for (const LinkInfoEntryOut &e : entries[s]) EXPECT_EQ(w.AddEntry(e), kErrNone);
      w.EndSection();
    }
  }
  LiveMemory before_;
  std::vector<Path> paths_;
};

// Written by hand from the layout: a "ZRIN" section "Ab" (its name padded)
// with one "XFun" entry "f" at offsets 336 and 400, an I32 qualifier, the
// relative path sub/x.vi (21 bytes, padded) and 12 reserved bytes.
const Bytes kGoldenVI = {
    0x00, 0x01, 'Z', 'R', 'I', 'N', 0x02, 'A', 'b', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,  // section
    0x00, 0x02, 'X', 'F', 'u', 'n', 0x01, 'f',                                                // entry
    0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x01, 0x50, 0x00, 0x00, 0x01, 0x90,                   // offsets
    0x00, 0x01, 0x00, 0x03,                                                                   // W, qualifier
    'P', 'T', 'H', '0', 0x00, 0x00, 0x00, 0x0D, 0x00, 0x01, 0x00, 0x02,                       // path
    0x03, 's', 'u', 'b', 0x04, 'x', '.', 'v', 'i', 0x00,                                      // and pad
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                                                       // reserved
    0x00, 0x03};
// A "ZRSB" section "s" with one "ZRSB" entry "t": no offsets, no
// qualifier, the flattened empty path, and no reserved bytes.
const Bytes kGoldenSubroutine = {
    0x00, 0x01, 'Z', 'R', 'S', 'B', 0x01, 's', 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x02, 'Z', 'R', 'S', 'B', 0x01, 't', 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    'P', 'T', 'H', '0', 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};

TEST_F(LinkInfoFormatTest, WriterProducesTheGoldenBytes) {
  const std::vector<uInt8> f = LinkInfoFormatPStr("f"), t = LinkInfoFormatPStr("t");
  // Stored big-endian, 336 is 00 00 01 50 and 400 is 00 00 01 90, as in the golden bytes.
  const int32 offsets[] = {336, 400};
  const Bytes qualifier = I32Machine();
  const Path path = Relative({"sub", "x.vi"});
  EXPECT_EQ(Write({{kLinkVI, "Ab"}}, {{{kLinkFunction, f.data(), 2, offsets, qualifier.data(), path}}}),
            kGoldenVI);
  EXPECT_EQ(Write({{kLinkSubroutine, "s"}}, {{{kLinkSubroutine, t.data(), 0, nullptr, nullptr, nullptr}}}),
            kGoldenSubroutine);
}

// Reads the hand-written blocks, not the writer's output, so that a mistake shared by writer and
// reader can't hide itself.
TEST_F(LinkInfoFormatTest, ReaderTakesTheGoldenBytesApart) {
  const char *fault = nullptr;
  ASSERT_EQ(LinkInfoCheck(kGoldenVI.data(), int32(kGoldenVI.size()), &fault), kErrNone) << fault;
  LinkInfoReader reader(kGoldenVI.data(), int32(kGoldenVI.size()));
  ASSERT_TRUE(reader.AtSection());
  LinkInfoSection section;
  ASSERT_EQ(reader.ReadSection(&section), kErrNone);
  EXPECT_EQ(section.publicClass, kLinkVI);
  EXPECT_EQ(Text(section.name), "Ab");
  EXPECT_EQ(section.entryCount, 1u);
  LinkInfoEntry entry;
  ASSERT_EQ(reader.ReadEntry(&entry), kErrNone);
  EXPECT_EQ(entry.linkClass, kLinkFunction);
  EXPECT_EQ(Text(entry.name), "f");
  ASSERT_EQ(entry.offsetCount, 2u);
  EXPECT_EQ(LinkInfoEntryOffset(entry, 0), 336);
  EXPECT_EQ(LinkInfoEntryOffset(entry, 1), 400);
  UPtr qualifier = nullptr;
  // The stored form leaves out the descriptor's size word and gives W instead: here W is 1, so the
  // size comes back as 2 x 1 + 2 = 4. The result is a separate allocation that the caller disposes
  // of.
  ASSERT_EQ(LinkInfoEntryQualifier(entry, &qualifier), kErrNone);
  ASSERT_NE(qualifier, nullptr);
  EXPECT_EQ(Bytes(qualifier, qualifier + 4), I32Machine()) << "size restored as 2 x W + 2, machine order";
  DSDisposePtr(qualifier);
  Path path = nullptr;
  ASSERT_EQ(LinkInfoEntryPath(entry, &path), kErrNone);
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(FIsAPathOfType(path, kPathRelative));
  EXPECT_EQ(FDepth(path), 2);
  // This path was made for the caller and is not in paths_, so it must be disposed of here for the
  // handle counts to match.
  FDisposePath(path);
  ASSERT_EQ(reader.ReadSectionEnd(), kErrNone);
  EXPECT_FALSE(reader.AtSection());
  // After the end tag the reader stands exactly at the block's end, byte 76, which shows that
  // padding and reserved bytes were consumed too.
  EXPECT_EQ(reader.Position(), int32(kGoldenVI.size()));

  ASSERT_EQ(LinkInfoCheck(kGoldenSubroutine.data(), int32(kGoldenSubroutine.size()), &fault), kErrNone) << fault;
  LinkInfoReader sub(kGoldenSubroutine.data(), int32(kGoldenSubroutine.size()));
  ASSERT_EQ(sub.ReadSection(&section), kErrNone);
  ASSERT_EQ(sub.ReadEntry(&entry), kErrNone);
  EXPECT_EQ(entry.qualifierWords, 0);
  ASSERT_EQ(LinkInfoEntryPath(entry, &path), kErrNone);
  EXPECT_EQ(path, nullptr) << "the empty path stands for none";
  ASSERT_EQ(sub.ReadSectionEnd(), kErrNone) << "no reserved bytes in a ZRSB section";
}

// Two sections made by the fixture tool, with every kind of field.
std::vector<LinkSection> TwoSections() {
  // The entries differ on purpose: one has an offset of -1, a qualifier, a relative path and
  // nonzero reserved bytes; one has three offsets and an absolute path; one has none of these. The
  // second section is of the class whose entries carry no reserved bytes, so a reader that assumed
  // them everywhere would lose its place.
  LinkEntry subVI{"ZRIN", "Sub.vi", {0xFFFFFFFFu}, kI32Stored};
  subVI.path = flat::Builder().Path(kPathRelative, {"lib", "Sub.vi"}).Done();
  subVI.reserved = Bytes(12, 0x5A);  // not interpreted
  LinkEntry function{"XFun", "lib.so:f", {336, 340, 1000}, {}};
  function.path = flat::Builder().Path(kPathAbsolute, {"C", "opt", "lib.so"}).Done();
  LinkEntry poly{"POLY", "Poly.vi", {}, {}};
  LinkSection vi{"ZRIN", "Main.vi", {}, {subVI, function, poly}};
  LinkSection code{"ZRSB", "helper", {}, {LinkEntry{"ZRSB", "callee", {60, 64}, {}}}};
  return {vi, code};
}

TEST_F(LinkInfoFormatTest, ToolBlocksReadBackFieldByField) {
  const std::vector<LinkSection> sections = TwoSections();
  const Bytes block = LinkInfoBytes(sections);
  const char *fault = nullptr;
  ASSERT_EQ(LinkInfoCheck(block.data(), int32(block.size()), &fault), kErrNone) << fault;
  LinkInfoReader reader(block.data(), int32(block.size()));
  // The expected sections drive the loop, and the counts are asserted before anything is indexed
  // by them. One reader runs through both sections, so a field read with the wrong length upsets
  // the fields after it.
  for (const LinkSection &want : sections) {
    SCOPED_TRACE(want.name);
    ASSERT_TRUE(reader.AtSection());
    LinkInfoSection section;
    ASSERT_EQ(reader.ReadSection(&section), kErrNone);
    EXPECT_EQ(ClassText(section.publicClass), want.publicClass);
    EXPECT_EQ(Text(section.name), want.name);
    ASSERT_EQ(section.entryCount, want.entries.size());
    for (const LinkEntry &e : want.entries) {
      SCOPED_TRACE(e.name);
      LinkInfoEntry entry;
      ASSERT_EQ(reader.ReadEntry(&entry), kErrNone);
      EXPECT_EQ(ClassText(entry.linkClass), e.linkClass);
      EXPECT_EQ(Text(entry.name), e.name);
      ASSERT_EQ(entry.offsetCount, e.offsets.size());
      for (size_t i = 0; i < e.offsets.size(); ++i) EXPECT_EQ(LinkInfoEntryOffset(entry, uInt32(i)), int32(e.offsets[i]));
      EXPECT_EQ(Bytes(entry.flatPath, entry.flatPath + entry.flatPathLength), e.path);
      // The tool's qualifier includes its size word, which W leaves out: 4 bytes give (4 - 2) / 2
      // = 1. An empty qualifier is handled apart, since the formula would give -1 for it.
      EXPECT_EQ(entry.qualifierWords, e.qualifier.empty() ? 0 : int32(e.qualifier.size() - 2) / 2);
    }
    ASSERT_EQ(reader.ReadSectionEnd(), kErrNone);
  }
  EXPECT_FALSE(reader.AtSection());
}

TEST_F(LinkInfoFormatTest, WriterMatchesTheToolAndReadsBack) {
  // The same two sections through the engine's writer: the tool's bytes,
  // but for the reserved bytes, which the writer leaves zero.
  std::vector<LinkSection> sections = TwoSections();
  // Must come before the wanted block is built, as the tool would otherwise store the 0x5A bytes
  // the writer has no means to produce.
  sections[0].entries[0].reserved = Bytes(12, 0);
  const Bytes want = LinkInfoBytes(sections);

  std::vector<std::vector<uInt8>> names;
  // The names stand in entry order across both sections, and the entries below point into these
  // vectors by index.
  for (const char *n : {"Sub.vi", "lib.so:f", "Poly.vi", "callee"}) names.push_back(LinkInfoFormatPStr(n));
  // The -1 is the same 32 bits as the tool's 0xFFFFFFFF.
  const int32 callOffsets[] = {-1}, functionOffsets[] = {336, 340, 1000}, codeOffsets[] = {60, 64};
  const Bytes qualifier = I32Machine();
  Path lib = Relative({"lib", "Sub.vi"});
  Path absolute = nullptr;
  const Bytes absoluteFlat = sections[0].entries[1].path;
  // Relative can't make an absolute path, so this one is unflattened from the tool's own bytes. A
  // nonzero result means success, and the path is the test's to dispose of after writing.
  ASSERT_NE(FUnFlattenPath(absoluteFlat.data(), &absolute), 0);
  const Bytes got = Write({{kLinkVI, "Main.vi"}, {kLinkSubroutine, "helper"}},
                          {{{kLinkVI, names[0].data(), 1, callOffsets, qualifier.data(), lib},
                            {kLinkFunction, names[1].data(), 3, functionOffsets, nullptr, absolute},
                            {kLinkPoly, names[2].data(), 0, nullptr, nullptr, nullptr}},
                           {{kLinkSubroutine, names[3].data(), 2, codeOffsets, nullptr, nullptr}}});
  FDisposePath(absolute);
  EXPECT_EQ(got, want);
}

TEST_F(LinkInfoFormatTest, WriterRefusesAnOddQualifierAndNeverWritesPastItsRoom) {
  const std::vector<uInt8> f = LinkInfoFormatPStr("f");
  // On a little-endian host this is a descriptor of size 5. Sizes are stored as 2 x W + 2, so an
  // odd one has no W; the entry is refused even by a writer that only counts.
  uInt8 odd[4] = {5, 0, 3, 0};
  LinkInfoWriter counter(nullptr, 0);
  counter.BeginSection(kLinkVI, f.data(), 1);
  EXPECT_EQ(counter.AddEntry({kLinkFunction, f.data(), 0, nullptr, odd, nullptr}), kErrArg);

  Bytes room(20, 0xEE);
  // The writer is told of 16 bytes while the buffer has 20, leaving 4 guard bytes. The section
  // head takes 14, so the entry's tag still fits and the rest of the entry crosses the limit.
  // AddEntry reports no error for that; the overrun shows in Overran alone.
  LinkInfoWriter writer(room.data(), 16);
  writer.BeginSection(kLinkVI, f.data(), 1);
  EXPECT_EQ(writer.AddEntry({kLinkFunction, f.data(), 0, nullptr, nullptr, nullptr}), kErrNone);
  writer.EndSection();
  EXPECT_TRUE(writer.Overran());
  EXPECT_EQ(Bytes(room.begin() + 16, room.end()), Bytes(4, 0xEE)) << "nothing past the room";
}

TEST_F(LinkInfoFormatTest, EveryCutOfAValidBlockIsRefused) {
  const std::vector<LinkSection> sections = TwoSections();
  const Bytes block = LinkInfoBytes(sections);
  // A cut at the end of the first section leaves a sound one-section
  // block; so does a cut one byte later, since what follows the last
  // section is read only when it starts another.
  const size_t firstEnd = LinkInfoBytes({sections[0]}).size();
  // Runs from the empty block to one byte short of the whole, so the complete block itself is not
  // among the cuts.
  for (size_t cut = 0; cut < block.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    // Each cut is copied to a vector of its own, so the bytes that were cut off do not lie behind
    // the part handed to the check.
    const Bytes part(block.begin(), block.begin() + long(cut));
    const char *fault = nullptr;
    const bool sound = cut == firstEnd || cut == firstEnd + 1;
    EXPECT_EQ(LinkInfoCheck(part.data(), int32(part.size()), &fault), sound ? kErrNone : kErrBadData);
  }
}

// A base block: a "ZRIN" section "Ab" (count at 12) with one "XFun" entry
// "f" (tag at 16, name at 22, offset count at 24, the offset at 28, W at
// 32, the empty path at 34, body kind at 42, reserved at 46, end tag at
// 58).
Bytes Base() { return LinkInfoBytes({LinkSection{"ZRIN", "Ab", {}, {LinkEntry{"XFun", "f", {336}, {}}}}}); }

void Put32(Bytes &b, size_t at, uint32_t v) { PutBig32(b, at, v); }

// One spoiled block with the exact fault text it must give; the text is compared whole, so a case
// refused for some other reason fails.
struct HostileCase {
  const char *what;
  Bytes block;
  const char *fault;
  bool allocates = false;  // a qualifier is copied before the fault shows
};

TEST_F(LinkInfoFormatTest, HostileBlocksAreRefused) {
  // The changes below are made at fixed byte positions, so a different size of the base block
  // means those positions no longer hit the fields they name.
  ASSERT_EQ(Base().size(), 60u);
  // Starts from a fresh base block at each use, so every spoiled block differs from a sound one by
  // its own change only.
  auto spoil = [](auto change) {
    Bytes b = Base();
    change(b);
    return b;
  };
  // Counts are tried at their extremes and just past the limit. In the base block the offsets
  // start at 28 and 60 - 28 = 32 bytes remain, room for 8 offsets, so a count of 9 is the first
  // that can't fit. An entry count of 0 makes the check expect the end tag at 16, where the
  // entry's tag stands.
  const HostileCase cases[] = {
      {"empty", {}, "linkinfo has no public"},
      {"one byte", {0x00}, "linkinfo has no public"},
      {"starts with an entry", spoil([](Bytes &b) { b[1] = 2; }), "linkinfo has no public"},
      {"huge entry count", spoil([](Bytes &b) { Put32(b, 12, 0xFFFFFFFF); }), "linker info inconsistent"},
      {"entry count short", spoil([](Bytes &b) { Put32(b, 12, 0); }), "linker info inconsistent"},
      {"wrong entry tag", spoil([](Bytes &b) { b[17] = 5; }), "linker info inconsistent"},
      {"wrong end tag", spoil([](Bytes &b) { b[59] = 4; }), "linker info inconsistent"},
      {"section name past the end", spoil([](Bytes &b) { b[6] = 255; }), "link info cut short"},
      {"entry name past the end", spoil([](Bytes &b) { b[22] = 200; }), "link info cut short"},
      {"huge offset count", spoil([](Bytes &b) { Put32(b, 24, 0xFFFFFFFF); }), "link info cut short"},
      {"offset count one past the bytes", spoil([](Bytes &b) { Put32(b, 24, 9); }), "link info cut short"},
      {"huge qualifier W", spoil([](Bytes &b) { b[32] = b[33] = 0xFF; }), "link info cut short"},
      {"path without its magic", spoil([](Bytes &b) { b[34] = 'X'; }), "bad path in link info"},
      {"huge path length", spoil([](Bytes &b) { Put32(b, 38, 0x7FFFFFF0); }), "bad path in link info"},
      {"path of kind 9", spoil([](Bytes &b) { b[43] = 9; }), "bad path in link info"},
      {"path count past its body", spoil([](Bytes &b) { b[45] = 3; }), "bad path in link info"},
      {"public qualifier on a panel heap",
       LinkInfoBytes({LinkSection{"FPHP", "Ab", {7}, {}}}), "Why do we have this"},
      {"public qualifier past the end",
       [] {
         Bytes b = LinkInfoBytes({LinkSection{"ZRIN", "Ab", {7}, {}}});
         // Byte 10 is the high byte of the public qualifier's count, which becomes at least
         // 0x7F00, far more than this small block holds.
         b[10] = 0x7F;
         return b;
       }(),
       "link info cut short"},
      {"qualifier that is no descriptor",
       LinkInfoBytes({LinkSection{
           "ZRIN", "Ab", {}, {LinkEntry{"ZRIN", "s", {}, {0x00, 0x0A, 0x00, 0x50, 0x00, 0x05, 0x00, 0x04, 0x00, 0x03}}}}}),
       "bad qualifier in link info", true},
  };
  for (const HostileCase &c : cases) {
    SCOPED_TRACE(c.what);
    const char *fault = nullptr;
    // Any allocation the check makes fails and is noticed.
    MemFaultArm(1, 1000);
    const MgErr err = LinkInfoCheck(c.block.data(), int32(c.block.size()), &fault);
    // Disarmed right after the check, before the second check below needs memory. The result tells
    // whether an allocation was attempted and failed.
    const bool allocated = MemFaultDisarm();
    if (!c.allocates) {
      EXPECT_EQ(err, kErrBadData);
      EXPECT_FALSE(allocated) << "nothing is allocated for a malformed block";
      EXPECT_STREQ(fault, c.fault);
    } else {
      // Without the fault the copy is made (2 x W + 2 bytes, no more than
      // the block holds) and the descriptor refused.
      EXPECT_EQ(err, kErrMemFull) << "a copy refused fails the check";
      // The stored descriptor has 10 bytes, so W is (10 - 2) / 2 = 4 and 10 bytes are copied
      // before its content is found bad.
      EXPECT_EQ(LinkInfoCheck(c.block.data(), int32(c.block.size()), &fault), kErrBadData);
      EXPECT_STREQ(fault, c.fault);
    }
  }
  // A public qualifier on a VI public is allowed and skipped.
  const Bytes viQualifier = LinkInfoBytes({LinkSection{"ZRIN", "Ab", {7, 8}, {LinkEntry{"XFun", "f", {336}, {}}}}});
  const char *fault = nullptr;
  // Passing also requires the entry behind the two qualifier words to be read correctly, so
  // skipping them must end at exactly the right byte.
  EXPECT_EQ(LinkInfoCheck(viQualifier.data(), int32(viQualifier.size()), &fault), kErrNone) << fault;
}

}  // namespace
