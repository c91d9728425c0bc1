// Redrawing a panel of 100 numeric indicators with their values against
// painting the same picture with the libraries alone, in one run: the
// panel paints its background and each numeric formats its value with
// "%.2f" into its text part (a white box of 90 x 16 in ten rows of ten,
// "Liberation Sans" at 13 pixels) and draws it through the engine; the
// reference formats the same values with snprintf, fills the background
// and boxes with pixman and blits the strings' glyphs, rendered once with
// FreeType beforehand (goal: at most 3 times). A second pair formats one
// value with FormatDataToString and with snprintf (goal: at most 2 times).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/ratio_main.h"
#include "bench/text_box_grid.h"
#include "data/type_heap/type_heap.h"
#include "fixtures/descriptor_builder.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/obj_class.h"
#include "zr/objheap.h"
#include "zr/panel_draw.h"
#include "zr/panel_object.h"
#include "zr/panel_text.h"
#include "zr/text_record.h"
#include "zr/vi.h"

namespace {

using namespace text_box_grid;

constexpr int32 kListClass = 7;  // "List": the class of object lists

double ValueOf(int i) { return i * 1.25 - 40.0 + 0.001 * i; }

// Builds a counted string: four bytes of count, then the characters without a closing NUL, so
// "%.2f" takes 8 bytes. The caller owns the handle, which is null when the allocation fails.
LStrHandle LongString(const char *text) {
  const size_t n = std::strlen(text);
  LStrHandle h = reinterpret_cast<LStrHandle>(DSNewHandle(4 + n));
  if (!h) return nullptr;
  (**h).cnt = int32(n);
  std::memcpy((**h).str, text, n);
  return h;
}

// What MakePanel builds and DropPanel releases. The text records and the format are held here as
// well as in the objects that use them, since DropPanel disposes of them itself. A font of -1
// means none was made.
struct Panel {
  ObjHeap heap = nullptr;
  int32 panel = 0;
  UHandle ds = nullptr;
  FontIndex font = -1;
  std::unique_ptr<VI> vi;
  LStrHandle format = nullptr;
  std::vector<TextRecHandle> texts;
  // Runs parallel to `values`: the numeric at index i is drawn with the value at index i.
  std::vector<int32> numerics;
  std::vector<double> values;
};

// Builds the panel in order of need: heap, panel object, VI, data space, font, format and type,
// then the numerics that refer to them. False means a step failed, and what was made until then
// stays in `p`.
bool MakePanel(Panel *p) {
  if (!TheTypeHeap() && InitTypeManager() != kErrNone) return false;
  p->heap = NewObjHeap(32768, kObjHeapFrontPanel, kHdrExtSize, kClassObjHeapHdrExtension);
  if (!p->heap) return false;
  p->panel = NewObject(p->heap, sizeof(PanelFrontPanel), kClassFrontPanel);
  if (!p->panel) return false;
  *PanelRecord<int32>(p->heap, (*p->heap)->root + kHdrExtTopObject) = p->panel;
  p->vi = std::make_unique<VI>();
  *PanelRecord<int32>(p->heap, (*p->heap)->root + kHdrExtOwnerVI) = int32(uintptr_t(p->vi.get()));
  if (RegisterVI(p->vi.get()) != kErrNone) return false;
  p->ds = DSNewHClr(64);
  PanelRecord<PanelFrontPanel>(p->heap, p->panel)->dataSpace = p->ds;
  PanelRecord<PanelFrontPanel>(p->heap, p->panel)->background = 0xC0C0C0;
  const Rect content{0, 0, int16(kHeight), int16(kWidth)};
  std::memcpy(reinterpret_cast<uInt8 *>(*p->heap) + (*p->heap)->root + kHdrExtContentRect, &content, sizeof content);
  // A counted name: the leading 0x0f is the length of the 15 characters after it.
  static const uInt8 kFace[] =
      "\x0f"
      "Liberation Sans";
  p->font = TNewFont(kFace, kEm, 0, 0);
  p->format = LongString("%.2f");
  const std::vector<uInt8> dbl = tdb::Scalar(TypeCode::DBL).Native();
  // One type ID for a double serves all the numerics.
  const int32 typeId = NewTypeIDForTD(p->heap, dbl.data());
  if (!typeId || !p->format) return false;
  for (int i = 0; i < kCount; ++i) {
    const Rect box = BoxOf(i);
    const int32 numeric = NewObject(p->heap, sizeof(PanelNumeric), kClassNumeric);
    const int32 text = NewObject(p->heap, sizeof(PanelNumericLabel), kClassNumericLabel);
    // The insertion takes the list by address and may change it, so `parts` goes into the numeric
    // only after the text part is in.
    int32 parts = NewObject(p->heap, 4, kListClass);
    if (!numeric || !text || !parts || ObjListInsert(p->heap, &parts, text, 0) != kErrNone) return false;
    // The record starts without text; drawing the numeric formats its value into it.
    const TextRecHandle record = TNew(&box, 0, nullptr, 0, p->font, 0x000000, 0xFFFFFF);
    if (!record) return false;
    p->texts.push_back(record);
    // The record pointers are taken after this turn's allocations: the heap is reached through a
    // handle, so a pointer into it must not be kept across a call that may move its block.
    PanelNumeric *n = PanelRecord<PanelNumeric>(p->heap, numeric);
    n->ddo.grouper.part.owner = p->panel;
    n->ddo.grouper.part.flags = kPartIndicator;
    n->ddo.grouper.part.bounds = box;
    n->ddo.grouper.parts = parts;
    n->ddo.typeId = typeId;
    PanelNumericLabel *l = PanelRecord<PanelNumericLabel>(p->heap, text);
    l->label.cosmetic.part.owner = numeric;
    // DropPanel finds the text part again by this ID.
    l->label.cosmetic.part.partId = kPartNumericText;
    l->label.cosmetic.part.bounds = box;
    // The part itself has no colours of its own; black and white come with the text record.
    l->label.cosmetic.colors[0] = l->label.cosmetic.colors[1] = kTransparentColour;
    l->label.text = record;
    // Every text part shares this one handle, so none of them owns it.
    l->format = reinterpret_cast<UHandle>(p->format);
    p->numerics.push_back(numeric);
    p->values.push_back(ValueOf(i));
  }
  return true;
}

// Takes the shared format out of the text parts before the heap goes, and disposes of it once, at
// the end. The VI object itself lives on until `p` is destroyed.
void DropPanel(Panel *p) {
  if (p->heap) {
    for (int32 numeric : p->numerics) {
      const int32 text = FindPart(p->heap, numeric, kPartNumericText, 0);
      if (text) PanelRecord<PanelNumericLabel>(p->heap, text)->format = nullptr;
    }
  }
  for (TextRecHandle t : p->texts) TDispose(t);
  if (p->font >= 0) TDisposeFont(p->font);
  *PanelRecord<int32>(p->heap, (*p->heap)->root + kHdrExtOwnerVI) = 0;
  if (p->vi && HasInstrTypeRec(p->vi.get())) (void)DisposeInstrTypeRec(p->vi.get());
  if (p->heap) (void)DisposeObjHeap(p->heap);
  if (p->ds) (void)DSDisposeHandle(p->ds);
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(p->format));
}

// Global because the benchmark functions receive only their state. Set-up fills it before they
// run, and both sides of each pair read the same `values`.
Panel gPanel;

// One iteration is a whole redraw: the panel first, since its background covers the boxes, then
// each numeric, given the address of its value.
void PanelOfNumericsRedraw(benchmark::State &state) {
  for (auto _ : state) {
    (void)oDraw(gPanel.heap, gPanel.panel, 0, 0, kDrawNormal);
    for (size_t i = 0; i < gPanel.numerics.size(); ++i)
      (void)oDraw(gPanel.heap, gPanel.numerics[i], ObjArg(&gPanel.values[i]), 0, kDrawNormal);
  }
}

void PixmanAndFreeTypeNumbers(benchmark::State &state) {
  // The panel's 0xC0C0C0 in pixman's 16 bits per channel: 0xC0 * 0x101 = 0xC0C0, with full alpha.
  const pixman_color_t grey{0xC0C0, 0xC0C0, 0xC0C0, 0xFFFF};
  // Made outside the timed loop, so preparing the face and glyphs doesn't count.
  Reference reference(&grey);
  if (!reference.ok()) {
    state.SkipWithError("no face");
    return;
  }
  // Outlives the lambda because the returned view points into it; each call overwrites the
  // previous text.
  char text[32];
  for (auto _ : state) {
    reference.Draw([&](int i) {
      const int n = std::snprintf(text, sizeof text, "%.2f", gPanel.values[size_t(i)]);
      return std::string_view(text, size_t(n));
    });
    // Makes the compiler treat the drawn pixels as read, so it can't drop the writes.
    benchmark::ClobberMemory();
  }
}

void FormatDataToStringFixed2(benchmark::State &state) {
  const std::vector<uInt8> dbl = tdb::Scalar(TypeCode::DBL).Native();
  const TypeDesc *type = reinterpret_cast<const TypeDesc *>(dbl.data());
  size_t i = 0;
  for (auto _ : state) {
    // Starts null in each iteration, so the time covers making a new string and disposing of it,
    // as in the reference.
    LStrHandle text = nullptr;
    (void)FormatDataToString(gPanel.format, &text, type, &gPanel.values[i++ % gPanel.values.size()], nullptr, 0);
    benchmark::DoNotOptimize(text);
    (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
  }
}

void SnprintfFixed2(benchmark::State &state) {
  size_t i = 0;
  for (auto _ : state) {
    char text[64];
    // The modulo cycles through the values, starting over after the last. `n` leaves out the NUL:
    // "-38.75" gives 6 and a handle of 10 bytes.
    const int n = std::snprintf(text, sizeof text, "%.2f", gPanel.values[i++ % gPanel.values.size()]);
    // The engine's result is a new string handle: the reference copies its
    // text into one too.
    LStrHandle copy = reinterpret_cast<LStrHandle>(DSNewHandle(size_t(4 + n)));
    (**copy).cnt = n;
    std::memcpy((**copy).str, text, size_t(n));
    benchmark::DoNotOptimize(copy);
    (void)DSDisposeHandle(reinterpret_cast<UHandle>(copy));
  }
}

BENCHMARK(PanelOfNumericsRedraw);
BENCHMARK(PixmanAndFreeTypeNumbers);
BENCHMARK(FormatDataToStringFixed2);
BENCHMARK(SnprintfFixed2);
}  // namespace

int main(int argc, char **argv) {
  return RunRatioProgram(argc, argv,
                         {.setUp =
                              [] {
                                const Rect place{40, 40, int16(40 + kHeight), int16(40 + kWidth)};
                                // The order matters, and the first failure stops the rest:
                                // MakePanel creates a font, so the fonts must be up before it.
                                return drawing_port::Open(place) && TXInitFonts() == kErrNone && MakePanel(&gPanel);
                              },
                          .printRatios =
                              [](const RatioReporter &reporter) {
                                // The names must match the registered functions exactly; without
                                // arguments they carry no suffix.
                                reporter.PrintRatio(
                                    "panel of 100 numerics redrawn / pixman fills and FreeType glyph blits ratio",
                                    "PanelOfNumericsRedraw", "PixmanAndFreeTypeNumbers", 3.0);
                                reporter.PrintRatio("FormatDataToString %.2f / snprintf ratio",
                                                    "FormatDataToStringFixed2", "SnprintfFixed2", 2.0);
                              },
                          .tearDown =
                              [] {
                                // Undoes set-up in reverse: the panel's font is disposed of before
                                // the font system closes.
                                DropPanel(&gPanel);
                                TXFinishFonts();
                                drawing_port::Close();
                              }});
}
