// New values shown on a panel of 100 numeric indicators ("Liberation Sans"
// at 13 pixels, black on white boxes of 90 x 16 in ten rows of ten), in
// one run: a writer thread stands for the execution thread and writes
// each indicator's value through its data controller; the main thread
// drains the update queue, which moves each value into the panel's copy
// and shows it. The reference fills the same boxes with pixman and blits
// the same 100 strings' glyphs, rendered once with FreeType beforehand
// (goal: at most 3.5 times). A drain of 100 values that did not change
// draws nothing (goal: at most 0.2 of a drain of changed values); that
// pair times the main thread's drain alone, not the writer's round.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "bench/round_writer.h"
#include "bench/text_box_grid.h"
#include "data/type_heap/type_heap.h"
#include "fixtures/descriptor_builder.h"
#include "zr/exec_abi.h"
#include "zr/fonts.h"
#include "zr/fpdco.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_draw.h"
#include "zr/panel_object.h"
#include "zr/strings.h"
#include "zr/text_record.h"
#include "zr/update_queue.h"
#include "zr/vi.h"

namespace {

using namespace text_box_grid;

constexpr int32 kListClass = 7;  // "List": the class of object lists
// The data space: header, controller table, then per controller a 12-byte
// transfer header and five 4-byte copies.
constexpr int32 kTable = 400, kPerController = 12 + 5 * 4;
constexpr int32 kAreas = kTable + kCount * ZR_FPDCO_SIZE;
constexpr size_t kDataSpaceSize = size_t(kAreas + kCount * kPerController);

struct Panel {
  VI vi;
  ObjHeap heap = nullptr;
  int32 panel = 0;
  UHandle panelDs = nullptr;
  FontIndex font = -1;
  std::vector<TextRecHandle> texts;
  std::vector<LStrHandle> formats;
  std::vector<uInt8> block = std::vector<uInt8>(kDataSpaceSize + 16);
  UPtr ds = nullptr;
  HeapUpdateQueue *queue = nullptr;
};

bool Append(ObjHeap heap, int32 *list, int32 entry) {
  if (*list == 0) *list = NewObject(heap, 4, kListClass);
  return *list && ObjListInsert(heap, list, entry, 0x7FFFFFFF) == kErrNone;
}

bool MakePanel(Panel *p) {
  if (!TheTypeHeap() && InitTypeManager() != kErrNone) return false;
  if (RegisterVI(&p->vi) != kErrNone) return false;
  p->heap = NewObjHeap(32768, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  if (!p->heap) return false;
  p->panel = NewObject(p->heap, sizeof(PanelFrontPanel), kClassFrontPanel);
  if (!p->panel) return false;
  auto root = [p](int32 offset) -> int32 & { return *PanelRecord<int32>(p->heap, (*p->heap)->root + offset); };
  root(kHdrExtTopObject) = p->panel;
  root(kHdrExtOwnerVI) = int32(uintptr_t(&p->vi));
  root(kHdrExtWindow) = int32(drawing_port::gWindow);
  p->panelDs = DSNewHClr(64);
  PanelRecord<PanelFrontPanel>(p->heap, p->panel)->dataSpace = p->panelDs;
  PanelRecord<PanelFrontPanel>(p->heap, p->panel)->background = 0xC0C0C0;
  static const uInt8 kFace[] =
      "\x0f"
      "Liberation Sans";
  p->font = TNewFont(kFace, kEm, 0, 0);
  // The indicators' type in machine order, as descriptors sit in memory.
  const std::vector<uInt8> i32 = tdb::Scalar(TypeCode::I32).Native();
  const TypeID type = NewTypeIDForTD(p->heap, i32.data());
  if (!type) return false;

  p->ds = p->block.data() + (16 - uintptr_t(p->block.data()) % 16) % 16;
  DSField<int32>(p->ds, ZR_DS_CONTROLLER_COUNT) = kCount;
  DSField<FPDCO *>(p->ds, ZR_DS_CONTROLLERS) = reinterpret_cast<FPDCO *>(p->ds + kTable);
  DSField<uInt8>(p->ds, ZR_DS_THREADED) = 1;
  DSField<ObjHeap>(p->ds, ZR_DS_PANEL_HEAP) = p->heap;
  DSByte(p->ds, ZR_DS_PANEL_OPEN) = 1;
  // The data space's handle is the address of the pointer to it.
  DSField<UHandle>(p->ds, ZR_DS_SELF_HANDLE) = &p->ds;
  p->vi.dataSpace = &p->ds;
  p->queue = NewUpdateQueue(kCount);
  if (!p->queue) return false;
  DSField<HeapUpdateQueue *>(p->ds, ZR_DS_UPDATE_QUEUE) = p->queue;

  int32 members = 0, elements = 0;
  for (int i = 0; i < kCount; ++i) {
    FPDCO *c = DSController(p->ds, i);
    *c = {};
    c->headerOffset = kAreas + i * kPerController;
    c->dataOffset = c->headerOffset + 12;
    c->dataSize = 4;
    c->copyProc = 3;  // four bytes
    c->index = int16(i);
    c->panelUpdate = 1;

    const Rect box = BoxOf(i);
    const int32 numeric = NewObject(p->heap, sizeof(PanelNumeric), kClassNumeric);
    const int32 text = NewObject(p->heap, sizeof(PanelNumericLabel), kClassNumericLabel);
    const int32 dco = NewObject(p->heap, sizeof(PanelFPDCO), kClassFrontPanelDataController);
    if (!numeric || !text || !dco) return false;
    const TextRecHandle record = TNew(&box, 0, nullptr, 0, p->font, 0x000000, 0xFFFFFF);
    LStrHandle format = nullptr;
    if (!record || LStrFromPtr(&format, 2, "%d") != kErrNone) return false;
    p->texts.push_back(record);
    p->formats.push_back(format);
    PanelNumericLabel *l = PanelRecord<PanelNumericLabel>(p->heap, text);
    l->label.cosmetic.part.owner = numeric;
    l->label.cosmetic.part.partId = kPartNumericText;
    l->label.cosmetic.part.bounds = box;
    l->label.cosmetic.colors[0] = l->label.cosmetic.colors[1] = kTransparentColour;
    l->label.text = record;
    l->format = reinterpret_cast<UHandle>(format);
    PanelDDO *d = PanelRecord<PanelDDO>(p->heap, numeric);
    d->grouper.part.owner = dco;
    d->grouper.part.bounds = box;
    d->grouper.part.flags = kPartIndicator;
    d->typeId = type;
    int32 parts = 0;
    if (!Append(p->heap, &parts, text)) return false;
    PanelRecord<PanelGrouper>(p->heap, numeric)->parts = parts;
    PanelFPDCO *f = PanelRecord<PanelFPDCO>(p->heap, dco);
    f->dco.flags = kPartIndicator;
    f->dco.owner = p->panel;
    f->display = numeric;
    f->index = int16(i);
    if (!Append(p->heap, &members, dco) || !Append(p->heap, &elements, dco)) return false;
  }
  PanelRecord<PanelCluster>(p->heap, p->panel)->members = members;
  PanelRecord<PanelCluster>(p->heap, p->panel)->elements = elements;
  return true;
}

void DropPanel(Panel *p) {
  if (p->queue) DisposeUpdateQueue(p->queue);
  for (TextRecHandle t : p->texts) TDispose(t);
  for (LStrHandle f : p->formats) (void)DSDisposeHandle(reinterpret_cast<UHandle>(f));
  if (p->heap) {
    *PanelRecord<int32>(p->heap, (*p->heap)->root + kHdrExtOwnerVI) = 0;
    (void)DisposeObjHeap(p->heap);
  }
  if (p->font >= 0) TDisposeFont(p->font);
  if (p->panelDs) (void)DSDisposeHandle(p->panelDs);
  if (HasInstrTypeRec(&p->vi)) (void)DisposeInstrTypeRec(&p->vi);
}

// Made after the engine's managers start (a VI record needs them).
Panel *gPanel = nullptr;

// The execution thread's round: every indicator's value written.
void WriteIndicators(int32 base) {
  for (int32 i = 0; i < kCount; ++i) {
    const int32 v = base + i;
    (void)FPDCOWrite(gPanel->ds, i, &v, kFPDCOWriteForced);
  }
}

// Whether indicator i shows the value (its text is the number): a drain
// that shows nothing would measure nothing.
bool Shows(int i, int32 value) {
  const LStrHandle text = TGetText(gPanel->texts[size_t(i)]);
  const std::string expected = std::to_string(value);
  return text && size_t((**text).cnt) == expected.size() &&
         std::memcmp((**text).str, expected.data(), expected.size()) == 0;
}

// Rounds of the writer, each followed by the drain: the rounds' bases
// step by `step` from `first` (0 writes the same values every round).
// With drainOnly the iteration's time is the drain's alone.
void WriteAndDrain(benchmark::State &state, int32 first, int32 step, bool drainOnly) {
  RoundWriter writer(WriteIndicators);
  int32 base = first;
  writer.Round(base);
  ProcessUpdateQueue(&gPanel->ds, &gPanel->vi, true);
  if (!Shows(kCount - 1, base + kCount - 1)) {
    state.SkipWithError("the drained values are not shown");
    return;
  }
  for (auto _ : state) {
    writer.Round(base += step);
    const auto start = std::chrono::steady_clock::now();
    ProcessUpdateQueue(&gPanel->ds, &gPanel->vi, true);
    if (drainOnly) state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
}

void DrainChanged(benchmark::State &state) { WriteAndDrain(state, 1000, kCount, false); }
void DrainOnlyChanged(benchmark::State &state) { WriteAndDrain(state, 1000, kCount, true); }
void DrainOnlyUnchanged(benchmark::State &state) { WriteAndDrain(state, 5000, 0, true); }

void PixmanAndFreeType(benchmark::State &state) {
  Reference reference(nullptr);
  if (!reference.ok()) {
    state.SkipWithError("no face");
    return;
  }
  int32 base = 1000;
  char text[16];
  for (auto _ : state) {
    base += kCount;
    reference.Draw([&](int i) {
      const int n = std::snprintf(text, sizeof text, "%d", int(base + i));
      return std::string_view(text, size_t(n));
    });
    benchmark::ClobberMemory();
  }
}

BENCHMARK(DrainChanged);
BENCHMARK(DrainOnlyChanged)->UseManualTime();
BENCHMARK(DrainOnlyUnchanged)->UseManualTime();
BENCHMARK(PixmanAndFreeType);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(
      argc, argv,
      {.setUp =
           [] {
             const Rect place{40, 40, int16(40 + kHeight), int16(40 + kWidth)};
             return drawing_port::Open(place) && TXInitFonts() == kErrNone && MakePanel(gPanel = new Panel);
           },
       .printRatios =
           [](const RatioReporter &reporter) {
             reporter.PrintRatio(
                 "100 indicators written, drained and shown / pixman fills and FreeType glyph blits ratio",
                 "DrainChanged", "PixmanAndFreeType", 3.5);
             reporter.PrintRatio("drain of 100 unchanged values / drain of 100 changed values ratio", "DrainOnlyUnchanged/manual_time",
                                 "DrainOnlyChanged/manual_time", 0.2);
           },
       .tearDown =
           [] {
             if (gPanel) DropPanel(gPanel);
             delete gPanel;
             gPanel = nullptr;
             TXFinishFonts();
             drawing_port::Close();
           }});
}
