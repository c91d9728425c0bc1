// Fuzzes the reading of link-info blocks (the 'LIvi', 'LIfp', 'LIds' and
// 'LIsb' resources of VI files). Every input must be refused by the check
// or read without a crash, a sanitizer report or a leak. A block the check
// accepts is read entry by entry (offsets, the qualifier in machine order,
// the path), written again by the engine's writer, and the written block
// must pass the check and read back to the same fields.
//
// The seeds in corpus/link_info_fuzzer were written by the fixture tool
// (tests/support/link_info_builder).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/check_failed.h"
#include "fuzz/leak_guard.h"
#include "zr/link_info.h"
#include "zr/memory.h"
#include "zr/path.h"

namespace {

bool Started() {
  static const bool started = MemInit() == kErrNone;
  return started;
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

void FuzzOne(const uint8_t *bytes, size_t size) {
  if (!Started()) CheckFailed("the memory zones did not start", "");
  if (size > 1 << 20) return;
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
