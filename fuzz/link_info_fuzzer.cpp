// Fuzzes the reading of link-info blocks (the 'LIvi', 'LIfp', 'LIds' and
// 'LIsb' resources of VI files). The first byte chooses the owner (a VI,
// its data space or a subroutine record); the rest is the block. Every
// input must be refused or read without a crash, a sanitizer report or a
// leak. A block the check accepts is read entry by entry (offsets, the
// qualifier in machine order, the path), written again by the engine's
// writer, and the written block must pass the check and read back to the
// same fields. It is then read into the linker with loading off, and the
// block of each public made must pass the check; the publics go again
// before the next input.
//
// The seeds in corpus/link_info_fuzzer are blocks written by the fixture
// tool (fixtures/link_info_builder) after their owner byte.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "fuzz/support/check_failed.h"
#include "fuzz/support/leak_guard.h"
#include "zr/events.h"
#include "zr/link_info.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/occurrences.h"
#include "zr/path.h"
#include "zr/thread.h"
#include "zr/vi.h"

namespace {

// The owners, made once: a panel-only VI with a data space of its own,
// and a subroutine record.
struct Owners {
  VI *vi = nullptr;
  SubrRecord *subroutine = nullptr;
};

const Owners *Started() {
  static const Owners *owners = [] {
    static Owners made;
    if (MemInit() != kErrNone) return static_cast<const Owners *>(nullptr);
    ThInit();
    if (InitLinker() != kErrNone || InitTypeManager() != kErrNone || WEventQueueInit(1) != kErrNone ||
        OccurInit() != kErrNone)
      return static_cast<const Owners *>(nullptr);
    made.vi = NewVICore(kVIKindPanelOnly, reinterpret_cast<ConstPStr>("\x0d" "Fuzz owner.vi"), -1, 0);
    made.subroutine = NewSubrRecord(64);
    return made.vi && made.vi->dataSpace && made.subroutine ? &made : static_cast<const Owners *>(nullptr);
  }();
  return owners;
}

// The publics of the block's sections held by owner, as they are now.
std::vector<LinkObj *> PublicsOf(const uInt8 *block, int32 length, void *owner) {
  std::vector<LinkObj *> publics;
  LinkInfoReader reader(block, length);
  while (reader.AtSection()) {
    LinkInfoSection section;
    if (reader.ReadSection(&section) != kErrNone) break;
    LinkObj *pub = FindLinkObj(section.name, section.publicClass, owner);
    if (pub) publics.push_back(pub);
    bool read = true;
    for (uInt32 i = 0; i < section.entryCount && read; ++i) {
      LinkInfoEntry entry;
      read = reader.ReadEntry(&entry) == kErrNone;
    }
    if (!read || reader.ReadSectionEnd() != kErrNone) break;
  }
  return publics;
}

void DrainEvents() {
  WEventRec event;
  while (WGetNextEvent(&event)) {
  }
  SweepLinkerNames();
}

// Reads the block into the linker for one owner and writes each public's
// block again.
void ReadIntoLinker(const uInt8 *block, int32 length, void *owner, uInt32 ownerClass) {
  UHandle h = nullptr;
  if (AZNewHandleFromPtr(block, &h, length) != kErrNone) return;
  const std::vector<LinkObj *> before = PublicsOf(block, length, owner);
  (void)AddLinkInfo(owner, ownerClass, h, nullptr, kLinkInfoNoLoad);
  const std::vector<LinkObj *> after = PublicsOf(block, length, owner);
  for (const LinkObj *pub : after) {
    UHandle written = nullptr;
    if (GetLinkInfo(pub, &written) == kErrNone && written) {
      const char *fault = nullptr;
      if (LinkInfoCheck(*written, AZGetHandleSize(written), &fault) != kErrNone)
        CheckFailed("a public's written block is refused", fault);
      AZDisposeHandle(written);
    }
  }
  // The publics the read made go, one at a time (disposing one may take
  // others it referred to); those that were there stay.
  for (bool more = true; more;) {
    more = false;
    for (LinkObj *pub : PublicsOf(block, length, owner)) {
      if (std::find(before.begin(), before.end(), pub) != before.end()) continue;
      LinkDisposePublic(pub);
      more = true;
      break;
    }
  }
  AZDisposeHandle(h);
  DrainEvents();
}

// One entry as read, in the forms the writer takes.
struct ReadEntry {
  uInt32 linkClass;
  std::vector<uInt8> name;
  std::vector<int32> offsets;
  std::vector<uInt8> qualifier;  // machine order, empty for none
  Path path = nullptr;
};

struct ReadSection {
  uInt32 publicClass;
  std::vector<uInt8> name;
  std::vector<ReadEntry> entries;
};

std::vector<uInt8> NameOf(ConstPStr name) { return std::vector<uInt8>(name, name + 1 + name[0]); }

void DisposeAll(std::vector<ReadSection> &sections) {
  for (ReadSection &s : sections)
    for (ReadEntry &e : s.entries) FDestroyPath(&e.path);
}

// Reads a checked block; every read must succeed.
std::vector<ReadSection> ReadAll(const uInt8 *block, int32 length) {
  std::vector<ReadSection> sections;
  LinkInfoReader reader(block, length);
  while (reader.AtSection()) {
    LinkInfoSection header;
    if (reader.ReadSection(&header) != kErrNone) CheckFailed("a checked section does not read", reader.Fault());
    ReadSection section{header.publicClass, NameOf(header.name), {}};
    for (uInt32 i = 0; i < header.entryCount; ++i) {
      LinkInfoEntry entry;
      if (reader.ReadEntry(&entry) != kErrNone) CheckFailed("a checked entry does not read", reader.Fault());
      ReadEntry e{entry.linkClass, NameOf(entry.name), {}, {}};
      for (uInt32 k = 0; k < entry.offsetCount; ++k) e.offsets.push_back(LinkInfoEntryOffset(entry, k));
      UPtr qualifier = nullptr;
      if (LinkInfoEntryQualifier(entry, &qualifier) != kErrNone) CheckFailed("a checked qualifier fails", "");
      if (qualifier) {
        e.qualifier.assign(qualifier, qualifier + 2 * entry.qualifierWords + 2);
        DSDisposePtr(qualifier);
      }
      if (LinkInfoEntryPath(entry, &e.path) != kErrNone) CheckFailed("a checked path fails", "");
      section.entries.push_back(std::move(e));
    }
    if (reader.ReadSectionEnd() != kErrNone) CheckFailed("a checked section has no end", reader.Fault());
    sections.push_back(std::move(section));
  }
  return sections;
}

void WriteAll(LinkInfoWriter &writer, const std::vector<ReadSection> &sections) {
  for (const ReadSection &s : sections) {
    writer.BeginSection(s.publicClass, s.name.data(), uInt32(s.entries.size()));
    for (const ReadEntry &e : s.entries) {
      const LinkInfoEntryOut out{e.linkClass, e.name.data(), int32(e.offsets.size()), e.offsets.data(),
                                 e.qualifier.empty() ? nullptr : e.qualifier.data(), e.path};
      if (writer.AddEntry(out) != kErrNone) CheckFailed("an entry read does not write", "");
    }
    writer.EndSection();
  }
}

bool SamePath(Path a, Path b) { return (!a && !b) || (a && b && FPathEqual(a, b)); }

void CheckSame(const std::vector<ReadSection> &a, const std::vector<ReadSection> &b) {
  if (a.size() != b.size()) CheckFailed("a rewritten block has other sections", "");
  for (size_t s = 0; s < a.size(); ++s) {
    if (a[s].publicClass != b[s].publicClass || a[s].name != b[s].name || a[s].entries.size() != b[s].entries.size())
      CheckFailed("a rewritten section differs", "");
    for (size_t i = 0; i < a[s].entries.size(); ++i) {
      const ReadEntry &x = a[s].entries[i], &y = b[s].entries[i];
      if (x.linkClass != y.linkClass || x.name != y.name || x.offsets != y.offsets || x.qualifier != y.qualifier ||
          !SamePath(x.path, y.path))
        CheckFailed("a rewritten entry differs", std::string(x.name.begin() + 1, x.name.end()));
    }
  }
}

void FuzzOne(const uint8_t *input, size_t inputSize) {
  const Owners *owners = Started();
  if (!owners) CheckFailed("the engine did not start", "");
  if (inputSize < 1 || inputSize > 1 << 20) return;
  const uint8_t *bytes = input + 1;
  const size_t size = inputSize - 1;
  switch (input[0] % 3) {
    case 0: ReadIntoLinker(bytes, int32(size), owners->vi, kLinkVI); break;
    case 1: ReadIntoLinker(bytes, int32(size), owners->vi->dataSpace, kLinkDataSpace); break;
    default: ReadIntoLinker(bytes, int32(size), owners->subroutine, kLinkSubroutine); break;
  }
  const char *fault = nullptr;
  if (LinkInfoCheck(bytes, int32(size), &fault) != kErrNone) return;
  std::vector<ReadSection> sections = ReadAll(bytes, int32(size));

  LinkInfoWriter counter(nullptr, 0);
  WriteAll(counter, sections);
  std::vector<uInt8> again(size_t(counter.Size()));
  LinkInfoWriter writer(again.data(), int32(again.size()));
  WriteAll(writer, sections);
  if (writer.Overran() || writer.Size() != counter.Size()) CheckFailed("the writer's two passes disagree", "");
  if (LinkInfoCheck(again.data(), int32(again.size()), &fault) != kErrNone)
    CheckFailed("a rewritten block is refused", fault);
  std::vector<ReadSection> reread = ReadAll(again.data(), int32(again.size()));
  CheckSame(sections, reread);
  DisposeAll(reread);
  DisposeAll(sections);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size) {
  RunWithoutLeaks([&] { FuzzOne(bytes, size); });
  return 0;
}
