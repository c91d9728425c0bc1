// Interning pens and fonts as tool records. The index is searched in order
// for an equal tool of the same kind: a pen equals a stored pen tool when
// every field of its state but the geometric flag is equal; a font equals a
// stored font tool when the font made from the stored flat form compares
// equal in name, size, weight, style and character set. A tool that cannot
// be stored leaves no trace: neither an index entry nor a record.
#include "draw/pictures/picture_tools.h"

#include <cstring>

#include "draw/images/image_entries.h"
#include "draw/pictures/picture_record_append.h"
#include "draw/pictures/picture_record_read.h"
#include "zr/debug.h"
#include "zr/fonts.h"
#include "zr/memory.h"
#include "zr/pens.h"

namespace {
constexpr int32 kPictPenToolUnused = 4;
constexpr int32 kPictFontCompareMask =
    kFontDiffName | kFontDiffSize | kFontDiffWeight | kFontDiffStyle | kFontDiffUnicode;
constexpr int32 kPictPredefinedFontBias = 100;

struct PictToolEntry {
  int32 opcode;
  int32 offset;
};

UHandle PictureHandle(ImageID picture) { return IHandleWord(IValidEntry(picture), 0); }

UHandle ToolIndex(ImageID picture) {
  const ImageEntry *entry = IValidEntry(picture);
  if (!entry->words[1]) return nullptr;
  return reinterpret_cast<UHandle>(uintptr_t(uInt32(IPictInfoOf(entry)->toolCount)));
}

int32 ToolCount(UHandle index) { return index ? *reinterpret_cast<const int32 *>(*index) : 0; }

PictToolEntry ToolAt(UHandle index, int32 i) {
  PictToolEntry entry;
  std::memcpy(&entry, *index + 4 + i * int32(sizeof entry), sizeof entry);
  return entry;
}

bool EqualPen(const PenState &pen, const PictRecordReader &stored) {
  PenState tool;
  if (!PictReadPenTool(stored, &tool)) return false;
  return tool.foreColor == pen.foreColor && tool.backColor == pen.backColor &&
         std::memcmp(tool.pattern, pen.pattern, sizeof tool.pattern) == 0 && tool.size == pen.size &&
         tool.mode == pen.mode && tool.style == pen.style && tool.fillRule == pen.fillRule;
}

bool EqualFont(FontIndex font, const PictRecordReader &stored) {
  StashedFont stash;
  if (!PictReadFontTool(stored, &stash)) return false;
  const FontIndex made = TFontFromStash(&stash);
  const bool equal = TFontCompare(made, font, kPictFontCompareMask) == 0;
  TDisposeFont(made);
  return equal;
}

// EqualTool: whether the tool record at the entry's offset equals the
// tool (a pen state or a font, by opcode).
bool EqualTool(ImageID picture, int32 opcode, const PictToolEntry &entry, const PenState *pen, FontIndex font) {
  if (entry.opcode != opcode) return false;
  const UHandle handle = PictureHandle(picture);
  PictRecordReader stored(*handle, IAnyZoneSize(handle));
  if (!stored.At(entry.offset)) return false;
  switch (opcode) {
    case kOpNewPen: return EqualPen(*pen, stored);
    case kOpNewFont: return EqualFont(font, stored);
    default: DInternalWarn("EqualTool: unknown type of tool"); return false;
  }
}

// Looks the tool up in the index: 0 and the index of an equal tool of the
// opcode; else 1 and the index of a new entry {opcode, offset}, the index
// made on the first tool; -1 without memory, the index as it was.
int32 NewTool(ImageID picture, int32 opcode, const PenState *pen, FontIndex font, int32 offset, int32 *out) {
  UHandle index = ToolIndex(picture);
  const int32 count = ToolCount(index);
  for (int32 i = 0; i < count; ++i) {
    if (!EqualTool(picture, opcode, ToolAt(index, i), pen, font)) continue;
    *out = i;
    return 0;
  }
  const int32 size = 4 + (count + 1) * int32(sizeof(PictToolEntry));
  if (!index) {
    if (!(index = AZNewHClr(size))) {
      DWarn("NewTool::not enough memory to allocate picture tool table.");
      return -1;
    }
    IPictInfoOf(IValidEntry(picture))->toolCount = int32(reinterpret_cast<uintptr_t>(index));
  } else if (AZSetHandleSize(index, size) != kErrNone) {
    DWarn("NewTool::not enough memory to allocate picture tool table.");
    return -1;
  }
  const PictToolEntry entry{opcode, offset};
  std::memcpy(*index + 4 + count * int32(sizeof entry), &entry, sizeof entry);
  *reinterpret_cast<int32 *>(*index) = count + 1;
  *out = count;
  return 1;
}

// The tool's index, its record appended when it is new; -1 when it cannot
// be stored, the index and the picture keeping no trace of it.
int32 InternTool(ImageID picture, int32 opcode, const PenState *pen, FontIndex font,
                 std::initializer_list<PictField> fields) {
  if (!IValidEntry(picture)->words[1]) return -1;
  const UHandle handle = PictureHandle(picture);
  const int32 offset = PictNextRecordOffset(handle);
  int32 index = -1;
  const int32 found = NewTool(picture, opcode, pen, font, offset, &index);
  if (found <= 0) return found == 0 ? index : -1;
  if (PictAppendRecord(handle, opcode, fields) == kErrNone) return index;
  const UHandle tools = ToolIndex(picture);
  *reinterpret_cast<int32 *>(*tools) = index;  // the entry just added goes
  return -1;
}
}  // namespace

int32 PictInternPen(ImageID picture, int32 pen) {
  PenState state{};
  if (DGetPenState(pen, kPenAll, &state) != kErrNone) return -1;
  return InternTool(
      picture, kOpNewPen, &state, 0,
      {PictField::I32(int32(state.foreColor)), PictField::I32(int32(state.backColor)),
       PictField::Bytes(state.pattern, sizeof state.pattern), PictField::I16(state.size), PictField::I16(state.mode),
       PictField::I32(state.style), PictField::I32(state.fillRule), PictField::Zeros(kPictPenToolUnused)});
}

int32 PictInternFont(ImageID picture, FontIndex font) {
  if (font == gAppFont || font == gSystemFont || font == gDialogFont) return font - kPictPredefinedFontBias;
  StashedFont stash{};
  TStashFont(font, &stash);
  const int32 size = (stash.length + 2) & ~1;
  return InternTool(picture, kOpNewFont, nullptr, font,
                    {PictField::Bytes(&stash, stash.length), PictField::Zeros(size - stash.length)});
}
