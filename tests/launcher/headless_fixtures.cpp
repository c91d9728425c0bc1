#include "tests/launcher/headless_fixtures.h"

#include <algorithm>

#include "fixtures/app_file_builder.h"
#include "fixtures/descriptor_builder.h"
#include "fixtures/link_info_builder.h"
#include "fixtures/print_vis.h"
#include "fixtures/vi_builder.h"
#include "fixtures/vi_builder_fixtures.h"
#include "fixtures/vi_builder_heaps.h"
#include "fixtures/vi_code_parts.h"
#include "fixtures/vi_library_builder.h"

namespace headless {
namespace {
constexpr uint8_t kI32 = 0x03;
constexpr uint32_t kTopLevelFlag = 0x10;

vifix::LinkSection Owner(const std::string &publicClass, const std::string &name) {
  return {publicClass, name, {}, {}};
}

vifix::VIBuilder PanelVI(const std::string &name, bool broken) {
  // The layout record as the compiler leaves it, a default of its own: no
  // connectors, the parameter table's offset and its type index (words 12
  // to 14).
  Bytes layout(48 * 4, 0);
  const auto put = [&layout](int word, uint32_t value) {
    for (int i = 0; i < 4; ++i) layout[size_t(4 * word + i)] = uint8_t(value >> (8 * i));
  };
  put(13, vifix::kSmallestParamTable);
  put(14, uint32_t(vifix::kSmallestParamTableIndex));
  vifix::DataSpaceBuilder dataSpace;
  dataSpace.Element(tdb::Opaque(int32_t(vifix::kDataSpaceHeaderSize), 4))
      .Default(tdb::Opaque(48 * 4, 4), layout)
      .Element(tdb::Opaque(7 * 4, 4))
      .Element(tdb::Scalar(kI32))
      .Element(tdb::Scalar(kI32));
  vifix::VISettings settings;
  settings.kind = 2;  // a top-level VI
  if (broken) settings.instrState = vifix::kCompileNeeded;  // and no code to run
  vifix::VIBuilder vi;
  vi.Settings(settings)
      .ConnectorPane(tdb::Cluster({}).Stored())
      .DataSpace(dataSpace)
      .Code(vifix::SmallestCode().Build())
      .VILinks(vifix::LinkInfoBytes({Owner("ZRIN", name)}))
      .DataSpaceLinks(vifix::LinkInfoBytes({Owner("VIDS", name)}))
      .PanelHeap(vifix::FrontPanelHeap(1))
      .PanelLinks(vifix::LinkInfoBytes({Owner("FPHP", name)}))
      .TypeHeap(vifix::TypeHeap({tdb::Scalar(kI32).Stored()}))
      .Raw("ICON", Bytes(128, 0x5A));  // a VI's own 32 x 32 icon
  return vi;
}

// The diagram: the run procedure that reports an error (entry 8 of the
// data space's procedure table) with the data space, the element, the
// code and a diagram node as source, then the element's entry, which
// ends the run.
vifix::CodeBuilder ErrorCode(int32_t errorCode) {
  using namespace vifix::vicode;
  vifix::CodeBuilder code;
  Initialiser(code, "diagram", 0);
  code.Label("diagram")     // EAX the element, EBX the context, EBP the data space
      .Emit({0x89, 0xC1})   // mov ecx, eax: the element
      .Emit({0xB8})         // mov eax, imm32: the code
      .Emit(Le32(uint32_t(errorCode)));
  ReportError(code, kPushEcx);
  EndRun(code);
  return code.Initialiser("init");
}
}  // namespace

Bytes RunnableVI(const std::string &name) { return PanelVI(name, false).Build(); }

Bytes ErrorVI(const std::string &name, int32_t code) {
  vifix::VISettings settings;
  settings.kind = 2;  // a top-level VI
  return vifix::VIBuilder()
      .Settings(settings)
      .ConnectorPane(tdb::Cluster({}).Stored())
      .DataSpace(vifix::vicode::LayoutDataSpace())
      .Code(ErrorCode(code).Build())
      .VILinks(vifix::LinkInfoBytes({Owner("ZRIN", name)}))
      .DataSpaceLinks(vifix::LinkInfoBytes({Owner("VIDS", name)}))
      .PanelHeap(vifix::FrontPanelHeap(1))
      .PanelLinks(vifix::LinkInfoBytes({Owner("FPHP", name)}))
      .TypeHeap(vifix::TypeHeap({tdb::Scalar(kI32).Stored()}))
      .Raw("ICON", Bytes(128, 0x5A))  // a VI's own 32 x 32 icon
      .Build();
}

Bytes BrokenVI(const std::string &name) { return PanelVI(name, true).Without("VICD").Build(); }

Bytes Library(const std::vector<std::string> &names, const std::vector<std::string> &topLevel) {
  VILibraryBuilder library;
  for (const std::string &name : names) {
    LibFile file = LibEntry(name, "ZRIN", vifix::PrintingVI(name, name + " ran"));
    file.meta.push_back({"CPTM", tdb::Cluster({}).Stored()});
    if (std::find(topLevel.begin(), topLevel.end(), name) != topLevel.end()) file.flags |= kTopLevelFlag;
    library.Add(file);
  }
  return library.Build();
}

Bytes BuiltApp(const Bytes &launcher, const Bytes &library) { return BuildAppFile(launcher, library); }

}  // namespace headless
