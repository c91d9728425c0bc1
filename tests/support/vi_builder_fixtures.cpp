#include "tests/support/vi_builder_fixtures.h"

#include "tests/support/app_file_builder.h"
#include "tests/support/descriptor_builder.h"
#include "tests/support/flat_builder.h"
#include "tests/support/link_info_builder.h"
#include "tests/support/vi_builder.h"
#include "tests/support/vi_builder_heaps.h"
#include "tests/support/vi_library_builder.h"

namespace vifix {

namespace {

constexpr uint8_t kI32 = 0x03;

// A VI that needs compiling: it may come without code.
VISettings NoCodeSettings() {
  VISettings s;
  s.instrState = kCompileNeeded;
  return s;
}

Bytes EmptyPane() { return tdb::Cluster({}).Stored(); }
Bytes OneI32Pane() { return tdb::Cluster({tdb::Scalar(kI32)}).Stored(); }

// A section naming only its owner.
LinkSection Owner(const std::string &publicClass, const std::string &name) { return {publicClass, name, {}, {}}; }

// The data-space map: the 336-byte header, then `slots` I32 values; and its
// default data, the header's bytes in place and the values.
Bytes DataSpaceMap(size_t slots) {
  std::vector<tdb::Desc> elements{tdb::Opaque(int32_t(kDataSpaceHeaderSize), 4)};
  for (size_t i = 0; i < slots; ++i) elements.push_back(tdb::Scalar(kI32));
  return tdb::Cluster(elements).Stored();
}

Bytes DefaultData(size_t slots) {
  flat::Builder data;
  data.Raw(Bytes(kDataSpaceHeaderSize, 0));
  for (size_t i = 0; i < slots; ++i) data.I32(0);
  return data.Done();
}

// smallest.vi's data space: the header, the layout record and the
// parameter table's room as opaque blocks, the empty connector cluster,
// source and destination.
Bytes SmallestDataSpaceMap() {
  return tdb::Cluster({tdb::Opaque(int32_t(kDataSpaceHeaderSize), 4), tdb::Opaque(48 * 4, 4), tdb::Opaque(7 * 4, 4),
                       tdb::Cluster({}), tdb::Scalar(kI32), tdb::Scalar(kI32)})
      .Stored();
}

Bytes SmallestVI() {
  const std::string name = "smallest.vi";
  flat::Builder data;
  data.Raw(Bytes(kDataSpaceHeaderSize + 48 * 4 + 7 * 4, 0));
  data.I32(0).I32(0);
  VIBuilder vi;
  vi.Settings(VISettings())
      .ConnectorPane(EmptyPane())
      .DataSpaceMap(SmallestDataSpaceMap())
      .DefaultData(data.Done())
      .Code(SmallestCode().Build())
      .VILinks(LinkInfoBytes({Owner("ZRIN", name)}))
      .DataSpaceLinks(LinkInfoBytes({Owner("VIDS", name)}));
  return vi.Build();
}

Bytes MinVI(const std::string &name, const Bytes &pane) {
  return VIBuilder().Settings(NoCodeSettings()).ConnectorPane(pane).VILinks(LinkInfoBytes({Owner("ZRIN", name)})).Build();
}

Bytes MinPanelVI() {
  const std::string name = "min-panel.vi";
  return VIBuilder()
      .Settings(NoCodeSettings())
      .ConnectorPane(EmptyPane())
      .VILinks(LinkInfoBytes({Owner("ZRIN", name)}))
      .PanelHeap(FrontPanelHeap(1))
      .PanelLinks(LinkInfoBytes({Owner("FPHP", name)}))
      .TypeHeap(TypeHeap({tdb::Scalar(kI32).Stored()}))
      .Build();
}

Bytes CallerVI() {
  LinkSection links = Owner("ZRIN", "caller.vi");
  links.entries.push_back({"ZRIN", "callee.vi", {}, OneI32Pane()});
  return VIBuilder().Settings(NoCodeSettings()).ConnectorPane(EmptyPane()).VILinks(LinkInfoBytes({links})).Build();
}

// A VI with a data space of `slots` I32 values after the header and code.
VIBuilder CodeVI(const std::string &name, const Bytes &pane, size_t slots, const Bytes &code) {
  VIBuilder vi;
  vi.Settings(VISettings())
      .ConnectorPane(pane)
      .DataSpaceMap(DataSpaceMap(slots))
      .DefaultData(DefaultData(slots))
      .Code(code)
      .VILinks(LinkInfoBytes({Owner("ZRIN", name)}))
      .DataSpaceLinks(LinkInfoBytes({Owner("VIDS", name)}));
  return vi;
}

Bytes CallerDataSpaceVI() {
  const std::string name = "caller-ds.vi";
  LinkSection calls = Owner("ZRIN", name);
  calls.entries.push_back({"ZRIN", "callee-ds.vi", {}, OneI32Pane()});
  LinkSection dataSpace = Owner("VIDS", name);
  dataSpace.entries.push_back({"VIDS", "callee-ds.vi", {kCalleeDataSpaceSlot}, {}});
  return CodeVI(name, EmptyPane(), 1, ReturnZeroCode().Build())
      .VILinks(LinkInfoBytes({calls}))
      .DataSpaceLinks(LinkInfoBytes({dataSpace}))
      .Build();
}

Bytes Library(const std::vector<std::string> &viNames) {
  VILibraryBuilder library;
  for (const std::string &name : viNames) {
    LibFile file = LibEntry(name, "ZRIN", *Fixture(name));
    file.meta.push_back({"CPTM", name == "callee.vi" || name == "callee-ds.vi" ? OneI32Pane() : EmptyPane()});
    library.Add(file);
  }
  return library.Build();
}

const std::vector<std::string> kVINames = {"min.vi",       "min-panel.vi", "caller.vi", "callee.vi",
                                           "caller-ds.vi", "callee-ds.vi", "slot631.vi"};

}  // namespace

CodeBuilder ReturnZeroCode() {
  CodeBuilder code;
  const Bytes returnZero = {0x31, 0xC0, 0xC3};  // xor eax, eax; ret
  code.Label("init").Emit(returnZero).Label("clump").Emit(returnZero).Initialiser("init");
  return code;
}

CodeBuilder Slot631Code() {
  CodeBuilder code;
  code.Label("init").Emit({0x31, 0xC0, 0xC3});  // xor eax, eax; ret
  code.Label("clump")
      .Emit({0xE8})  // call rel32 to the routine
      .Routine(kNotSupportedSlot)
      .Emit({0x89, 0x85, 0x50, 0x01, 0x00, 0x00})  // mov [ebp + 336], eax
      .Emit({0xB9})                                // mov ecx, imm32: the routine's address
      .Routine(kNotSupportedSlot)
      .Emit({0xFF, 0xD1})                          // call ecx
      .Emit({0x89, 0x85, 0x54, 0x01, 0x00, 0x00})  // mov [ebp + 340], eax
      .Emit({0xC7, 0x85, 0x58, 0x01, 0x00, 0x00})  // mov dword [ebp + 344], imm32:
      .Relocated("clump")                          //   the clump's own address
      .Emit({0x31, 0xC0, 0xC3})                    // xor eax, eax; ret: finished
      .Initialiser("init");
  return code;
}

CodeBuilder SmallestCode() {
  constexpr int32_t kFillStdVIProcsSlot = 446;
  constexpr int32_t kMoveBlockSlot = 500;
  CodeBuilder code;
  code.Label("init")                               // void init(UPtr ds), cdecl
      .Emit({0x8B, 0x44, 0x24, 0x04})              // mov eax, [esp + 4]: the data space
      .Emit({0x50})                                // push eax
      .Emit({0xE8})                                // call FillStdVIProcs
      .Routine(kFillStdVIProcsSlot)
      .Emit({0x83, 0xC4, 0x04})                    // add esp, 4
      .Emit({0x8B, 0x44, 0x24, 0x04})              // mov eax, [esp + 4]
      .Emit({0x8B, 0x80, 0xD4, 0x00, 0x00, 0x00})  // mov eax, [eax + 212]: the procedure table
      .Emit({0xC7, 0x40, 0x40})                    // mov dword [eax + 64], imm32: entry 16 is
      .Relocated("diagram")                        //   the diagram
      .Emit({0xC3});                               // ret
  code.Label("diagram")                            // EAX element, EBX context, EBP data space
      .Emit({0x6A, 0x04})                          // push 4
      .Emit({0x8D, 0x8D, 0x30, 0x02, 0x00, 0x00})  // lea ecx, [ebp + 560]: destination
      .Emit({0x51})                                // push ecx
      .Emit({0x8D, 0x8D, 0x2C, 0x02, 0x00, 0x00})  // lea ecx, [ebp + 556]: source
      .Emit({0x51})                                // push ecx
      .Emit({0xE8})                                // call MoveBlock
      .Routine(kMoveBlockSlot)
      .Emit({0x83, 0xC4, 0x0C})                    // add esp, 12
      .Emit({0x8B, 0x43, 0x10})                    // mov eax, [ebx + 16]: the context's element
      .Emit({0x8B, 0x40, 0x0C})                    // mov eax, [eax + 12]: its entry, which ends the run
      .Emit({0xC3})                                // ret
      .Initialiser("init");
  return code;
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names = kVINames;
  names.push_back("smallest.vi");  // not in the library: a top-level VI of its own
  names.push_back("fixtures.qrb");
  names.push_back("fixtures.exe");
  return names;
}

std::optional<Bytes> Fixture(const std::string &name) {
  if (name == "min.vi") return MinVI(name, EmptyPane());
  if (name == "min-panel.vi") return MinPanelVI();
  if (name == "callee.vi") return MinVI(name, OneI32Pane());
  if (name == "caller.vi") return CallerVI();
  if (name == "callee-ds.vi") return CodeVI(name, OneI32Pane(), 1, ReturnZeroCode().Build()).Build();
  if (name == "caller-ds.vi") return CallerDataSpaceVI();
  if (name == "slot631.vi") return CodeVI(name, EmptyPane(), 3, Slot631Code().Build()).Build();
  if (name == "smallest.vi") return SmallestVI();
  if (name == "fixtures.qrb") return Library(kVINames);
  // The launcher's own bytes do not matter to a reader of the appended
  // library; a short stand-in keeps the file small.
  if (name == "fixtures.exe") return BuildAppFile(BytesOf("zrlaunch stand-in"), Library(kVINames));
  return std::nullopt;
}

}  // namespace vifix
