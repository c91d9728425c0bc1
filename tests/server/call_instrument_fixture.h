// VIs that calls by name run, written with the VI builders at test time,
// and the engine pieces those calls need (linker, VI references, the
// execution systems).
//
// Scale.vi has the connectors x (double, input), n (I32, input) and y
// (double, output); its diagram reads x and n through the parameter table
// of the data space it runs for (the proxy caller's), writes y = x * n and
// counts its runs in its own data space. A plug-in VI has one boolean
// output, "continue", that its diagram sets to a fixed answer. Every VI
// counts its runs in the first I32 of its own data space and may keep a
// value in the second.
#pragma once

#include <cstring>
#include <string>

#include "data/type_heap/type_heap.h"
#include "fixtures/code_block_builder.h"
#include "fixtures/descriptor_builder.h"
#include "fixtures/flat_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_fixtures.h"
#include "tests/exec/exec_fixture.h"
#include "tests/support/posted_calls.h"
#include "tests/support/settling_rounds.h"
#include "zr/draw.h"
#include "zr/linker.h"
#include "zr/memory.h"
#include "zr/vi.h"
#include "zr/vi_refs.h"

namespace calltest {

constexpr uint8_t kI32 = 0x03;
constexpr uint8_t kDBL = 0x0A;
constexpr uint8_t kBoolean = 0x21;
constexpr uInt32 kRunCount = 336 + 48 * 4;  // the VI's own I32s, after the header and layout record
constexpr uInt32 kKept = kRunCount + 4;      // a value a diagram keeps

// Caller-side descriptors, in machine order: size word, code, flags.
alignas(2) inline constexpr TypeDesc kI32TD[4] = {4, 0, kI32, 0};
alignas(2) inline constexpr TypeDesc kDBLTD[4] = {4, 0, kDBL, 0};
alignas(2) inline constexpr TypeDesc kBooleanTD[4] = {4, 0, kBoolean, 0};
alignas(2) inline constexpr TypeDesc kStringTD[8] = {8, 0, 0x30, 0, 0xFF, 0xFF, 0xFF, 0xFF};

// The start-up code and a diagram whose work emitBody(code) emits, with
// EAX the context's element, ECX the proxy's parameter table and EBP the
// VI's own data space (the body keeps EAX and ECX).
template <typename EmitBody>
vifix::CodeBuilder DiagramCodeWith(EmitBody emitBody) {
  vifix::CodeBuilder code = vifix::StartUpCode();
  code.Label("diagram")
      .Emit({0x8B, 0x43, 0x10})                    // mov eax, [ebx + 16]: the context's element
      .Emit({0x8B, 0x48, 0x08})                    // mov ecx, [eax + 8]: its data space, the proxy's
      .Emit({0x8B, 0x89, 0xEC, 0x00, 0x00, 0x00})  // mov ecx, [ecx + 236]: the proxy's parameter table
      .Emit({0xFF, 0x85, 0x10, 0x02, 0x00, 0x00});  // inc dword [ebp + 528]: one run more
  emitBody(code);
  code.Emit({0x8B, 0x40, 0x0C})  // mov eax, [eax + 12]: its entry, which ends the run
      .Emit({0xC3});
  return code;
}

inline vifix::CodeBuilder DiagramCode(const Bytes &body) {
  return DiagramCodeWith([&](vifix::CodeBuilder &code) { code.Emit(body); });
}

inline Bytes VIWithCode(const std::string &name, const tdb::Desc &connectors, const vifix::CodeBuilder &code) {
  const Bytes pane = tdb::Cluster({connectors}).Stored();
  vifix::DataSpaceBuilder dataSpace;
  dataSpace.Element(tdb::Opaque(336, 4))
      .Element(tdb::Opaque(48 * 4, 4))
      .Element(tdb::Scalar(kI32))
      .Element(tdb::Scalar(kI32));
  vifix::VISettings settings;
  settings.kind = kVIKindTopLevel;  // only a top-level VI is reserved for calls
  return vifix::VIBuilder()
      .Settings(settings)
      .ConnectorPane(pane)
      .DataSpace(dataSpace)
      .Code(code.Build())
      .VILinks(vifix::LinkInfoBytes({{"ZRIN", name, {}, {}}}))
      .DataSpaceLinks(vifix::LinkInfoBytes({{"VIDS", name, {}, {}}}))
      .Build();
}

inline Bytes VIWith(const std::string &name, const tdb::Desc &connectors, const Bytes &body) {
  return VIWithCode(name, connectors, DiagramCode(body));
}

// Scale.vi's connectors and its diagram's work, y = x * n. Entries are 8
// bytes from offset 28: x at 28, n at 36, y at 44.
inline tdb::Desc ScaleConnectors() {
  return tdb::Function(0, {0x100, 0x100, 0},
                       {tdb::Scalar(kDBL).Name("x"), tdb::Scalar(kI32).Name("n"), tdb::Scalar(kDBL).Name("y")});
}
inline const Bytes kScaleBody = {
    0x8B, 0x51, 0x1C,  // mov edx, [ecx + 28]: x
    0xDD, 0x02,        // fld qword [edx]
    0x8B, 0x51, 0x24,  // mov edx, [ecx + 36]: n
    0xDA, 0x0A,        // fimul dword [edx]
    0x8B, 0x51, 0x2C,  // mov edx, [ecx + 44]: y
    0xDD, 0x1A,        // fstp qword [edx]
};

inline Bytes ScaleVI(const std::string &name) { return VIWith(name, ScaleConnectors(), kScaleBody); }

// The boolean output "continue" set to answer.
inline Bytes PluginVI(const std::string &name, bool answer) {
  const tdb::Desc connectors = tdb::Function(0, {0}, {tdb::Scalar(kBoolean).Name("continue")});
  return VIWith(name, connectors,
                {
                    0x8B, 0x51, 0x1C,                  // mov edx, [ecx + 28]: continue
                    0xC6, 0x02, uint8_t(answer ? 1 : 0),  // mov byte [edx], answer
                });
}

// The set-up over a base fixture derived from ExecTest.
template <typename Base>
class CallTestOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    folder_ = MakeTempFolder();
    ASSERT_FALSE(folder_.empty());
    ASSERT_NO_FATAL_FAILURE(this->StartForVIs(Configuration()));
    ASSERT_EQ(InitVIRefs(), kErrNone);
  }
  void TearDown() override {
    (void)RunPostedCalls();
    FinishVIRefs();
    FinishExec();
    this->EndForVIs();
    Base::TearDown();
  }
  void AddEngineResources(RsrcBuilder &engine) override { engine.Add("ICN#", 5501, Bytes(256, 0x55)); }
  // The configuration file's lines (folder_ is made by then).
  virtual std::string Configuration() { return "token139=1\n"; }

  // Writes the VI file and gives its path (the caller destroys it).
  Path WriteVI(const std::string &file, const Bytes &bytes) {
    const std::string text = folder_ + "/" + file;
    WriteFile(text, std::string(bytes.begin(), bytes.end()));
    Path path = nullptr;
    EXPECT_EQ(FTextToPath(reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), &path), kErrNone);
    return path;
  }
  // A reference opened by path, loading the VI the first time.
  static uInt32 OpenRef(Path path) {
    uInt32 ref = 0;
    EXPECT_EQ(AppOpenVIRefByPath(ThisAppRefId(), path, 0, 0, 0, &ref, nullptr, 0), kErrNone);
    return ref;
  }
  static VI *VIOf(uInt32 ref) {
    const ZRVIRef *record = ResolveVIRef(ref);
    return record ? record->vi : nullptr;
  }
  static int32 Runs(const VI *vi) { return DSField<int32>(*vi->dataSpace, kRunCount); }

  std::string folder_;
};
using CallTest = CallTestOn<ExecTest>;

}  // namespace calltest
