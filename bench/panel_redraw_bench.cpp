// Redrawing a panel of 100 labels against painting the same picture with
// the libraries alone, in one run: the panel's Draw paints its background
// and each label's box and text ("Label 00" to "Label 99", "Liberation
// Sans" at 13 pixels, black on white boxes of 90 x 16 in ten rows of ten)
// through the engine's drawing; the reference fills the background and the
// same boxes with pixman and blits the same strings' glyphs, rendered once
// with FreeType beforehand (goal: at most 2 times).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include <pixman.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/drawing_port.h"
#include "bench/face_file.h"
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

// A glyph rendered once: its one-bit rows and where it stands.
struct Glyph {
  int left = 0, top = 0, width = 0, rows = 0, pitch = 0, advance = 0;
  std::vector<unsigned char> bits;
};

void PixmanAndFreeType(benchmark::State &state) {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_Init_FreeType(&library);
  if (FT_New_Face(library, FaceFileOf("Liberation Sans").c_str(), 0, &face) != 0) {
    state.SkipWithError("no face");
    FT_Done_FreeType(library);
    return;
  }
  FT_Set_Pixel_Sizes(face, 0, kEm);
  std::array<Glyph, 128> glyphs;
  for (int c = 32; c < 128; ++c) {
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0) continue;
    const FT_GlyphSlot slot = face->glyph;
    Glyph &g = glyphs[size_t(c)];
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(slot->bitmap.width);
    g.rows = int(slot->bitmap.rows);
    g.pitch = slot->bitmap.pitch;
    g.advance = int(slot->advance.x >> 6);
    g.bits.assign(slot->bitmap.buffer, slot->bitmap.buffer + size_t(g.rows) * size_t(g.pitch < 0 ? -g.pitch : g.pitch));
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
  const int ascent = int(face->size->metrics.ascender >> 6);
  for (auto _ : state) {
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &grey, 1, &all);
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, image, &white, int(boxes.size()), boxes.data());
    for (int i = 0; i < kColumns * kRows; ++i) {
      const Rect b = BoxOf(i);
      int pen = b.left + 1;
      const int baseline = b.top + 1 + ascent;
      for (const char ch : texts[size_t(i)]) {
        const Glyph &g = glyphs[size_t(uint8_t(ch)) & 127];
        for (int row = 0; row < g.rows; ++row) {
          const int y = baseline - g.top + row;
          if (y < b.top || y >= b.bottom) continue;
          const unsigned char *bits = g.bits.data() + size_t(row) * size_t(g.pitch);
          for (int column = 0; column < g.width; ++column) {
            const int x = pen + g.left + column;
            if (x < b.right && (bits[column >> 3] & (0x80 >> (column & 7)))) pixels[size_t(y) * kWidth + size_t(x)] = 0;
          }
        }
        pen += g.advance;
      }
    }
    benchmark::ClobberMemory();
  }
  pixman_image_unref(image);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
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
