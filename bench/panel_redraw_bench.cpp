// Redrawing a panel of 100 labels against painting the same picture with
// the libraries alone, in one run: the panel's Draw paints its background
// and each label's box and text ("Label 00" to "Label 99", "Liberation
// Sans" at 13 pixels, black on white boxes of 90 x 16 in ten rows of ten)
// through the engine's drawing; the reference fills the background and the
// same boxes with pixman and blits the same strings' glyphs, rendered once
// with FreeType beforehand (goal: at most 2 times).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "bench/text_box_grid.h"
#include "zr/fonts.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_draw.h"
#include "zr/panel_object.h"
#include "zr/text_record.h"

namespace {

using namespace text_box_grid;

std::string LabelText(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "Label %02d", i);
  return text;
}

constexpr int32 kListClass = 7;  // "List": the class of object lists

// The panel: 100 opaque labels on a grey panel.
struct Panel {
  ObjHeap heap = nullptr;
  int32 panel = 0;
  UHandle ds = nullptr;
  FontIndex font = -1;
  std::vector<TextRecHandle> texts;
};

bool MakePanel(Panel *p) {
  p->heap = NewObjHeap(16384, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  if (!p->heap) return false;
  p->panel = NewObject(p->heap, sizeof(PanelFrontPanel), kClassFrontPanel);
  if (!p->panel) return false;
  *PanelRecord<int32>(p->heap, (*p->heap)->root + kHdrExtTopObject) = p->panel;
  p->ds = DSNewHClr(64);
  PanelRecord<PanelFrontPanel>(p->heap, p->panel)->dataSpace = p->ds;
  PanelRecord<PanelFrontPanel>(p->heap, p->panel)->background = 0xC0C0C0;
  const Rect content{0, 0, int16(kHeight), int16(kWidth)};
  std::memcpy(reinterpret_cast<uInt8 *>(*p->heap) + (*p->heap)->root + kHdrExtContentRect, &content, sizeof content);
  static const uInt8 kFace[] =
      "\x0f"
      "Liberation Sans";
  p->font = TNewFont(kFace, kEm, 0, 0);
  int32 members = NewObject(p->heap, 4, kListClass);
  if (!members) return false;
  for (int i = 0; i < kCount; ++i) {
    const int32 label = NewObject(p->heap, sizeof(PanelLabel), kClassLabel);
    if (!label) return false;
    const Rect box = BoxOf(i);
    const std::string text = LabelText(i);
    const TextRecHandle record =
        TNew(&box, 0, reinterpret_cast<const uInt8 *>(text.data()), int32(text.size()), p->font, 0x000000, 0xFFFFFF);
    if (!record) return false;
    p->texts.push_back(record);
    PanelLabel *l = PanelRecord<PanelLabel>(p->heap, label);
    l->cosmetic.part.owner = p->panel;
    l->cosmetic.part.bounds = box;
    l->cosmetic.colors[0] = l->cosmetic.colors[1] = kTransparentColour;
    l->text = record;
    if (ObjListInsert(p->heap, &members, label, 0x7FFFFFFF) != kErrNone) return false;
  }
  PanelRecord<PanelCluster>(p->heap, p->panel)->members = members;
  return true;
}

void DropPanel(Panel *p) {
  for (TextRecHandle t : p->texts) TDispose(t);
  if (p->font >= 0) TDisposeFont(p->font);
  if (p->heap) (void)DisposeObjHeap(p->heap);
  if (p->ds) (void)DSDisposeHandle(p->ds);
}

Panel gPanel;

void PanelRedraw(benchmark::State &state) {
  for (auto _ : state) (void)oDraw(gPanel.heap, gPanel.panel, 0, 0, kDrawNormal);
}

void PixmanAndFreeType(benchmark::State &state) {
  const pixman_color_t grey{0xC0C0, 0xC0C0, 0xC0C0, 0xFFFF};
  Reference reference(&grey);
  if (!reference.ok()) {
    state.SkipWithError("no face");
    return;
  }
  std::vector<std::string> texts;
  for (int i = 0; i < kCount; ++i) texts.push_back(LabelText(i));
  for (auto _ : state) {
    reference.Draw([&](int i) -> const std::string & { return texts[size_t(i)]; });
    benchmark::ClobberMemory();
  }
}

BENCHMARK(PanelRedraw);
BENCHMARK(PixmanAndFreeType);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                const Rect place{40, 40, int16(40 + kHeight), int16(40 + kWidth)};
                                return drawing_port::Open(place) && TXInitFonts() == kErrNone && MakePanel(&gPanel);
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                reporter.PrintRatio(
                                    "panel of 100 labels redrawn / pixman fills and FreeType glyph blits ratio",
                                    "PanelRedraw", "PixmanAndFreeType", 2.0);
                              },
                          .tearDown =
                              [] {
                                DropPanel(&gPanel);
                                TXFinishFonts();
                                drawing_port::Close();
                              }});
}
