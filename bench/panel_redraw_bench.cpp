// Redrawing a panel of 100 labels against painting the same picture with
// the libraries alone, in one run: the panel's Draw paints its background
// and each label's box and text ("Label 00" to "Label 99", "Liberation
// Sans" at 13 pixels, black on white boxes of 90 x 16 in ten rows of ten)
// through the engine's drawing; the reference fills the background and the
// same boxes with pixman and blits the same strings' glyphs, rendered once
// with FreeType beforehand (goal: at most 2 times).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/mono_glyphs.h"
#include "bench/ratio_main.h"
#include "zr/fonts.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_draw.h"
#include "zr/panel_object.h"
#include "zr/text_record.h"

namespace {

constexpr int kColumns = 10, kRows = 10, kBoxWidth = 90, kBoxHeight = 16, kGap = 4;
constexpr int kWidth = kColumns * (kBoxWidth + kGap), kHeight = kRows * (kBoxHeight + kGap);
constexpr int kEm = 13;

std::string LabelText(int i) {
  char text[16];
  std::snprintf(text, sizeof text, "Label %02d", i);
  return text;
}
Rect BoxOf(int i) {
  const int16 left = int16((i % kColumns) * (kBoxWidth + kGap)), top = int16((i / kColumns) * (kBoxHeight + kGap));
  return Rect{top, left, int16(top + kBoxHeight), int16(left + kBoxWidth)};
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
  for (int i = 0; i < kColumns * kRows; ++i) {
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
  const MonoGlyphs glyphs("Liberation Sans", kEm);
  if (!glyphs.ok()) {
    state.SkipWithError("no face");
    return;
  }
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  pixman_image_t *image =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, pixels.data(), kWidth * int(sizeof(uint32_t)));
  const pixman_color_t grey{0xC0C0, 0xC0C0, 0xC0C0, 0xFFFF}, white{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  std::vector<pixman_rectangle16_t> boxes;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const Rect b = BoxOf(i);
    boxes.push_back({b.left, b.top, uint16_t(kBoxWidth), uint16_t(kBoxHeight)});
  }
  const pixman_rectangle16_t all{0, 0, uint16_t(kWidth), uint16_t(kHeight)};
  std::vector<std::string> texts;
  for (int i = 0; i < kColumns * kRows; ++i) texts.push_back(LabelText(i));
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &grey, 1, &all);
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &white, int(boxes.size()), boxes.data());
    for (int i = 0; i < kColumns * kRows; ++i) {
      const Rect b = BoxOf(i);
      glyphs.Blit(pixels, kWidth, b.left, b.top, b.right, b.bottom, texts[size_t(i)]);
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(image);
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
