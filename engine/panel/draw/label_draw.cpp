// The Draw of labels: the frame picture as a decoration draws it, then the
// text record. A label being edited is drawn from a duplicate of its text
// while the edited record waits in the heap's stash, and blinks in the
// normal state; in the blink-colour phase the whole text is drawn in the
// blink colours. A multi-label shows the item its value names; a numeric
// label the value formatted with its display format.
#include <cstring>
#include <string>
#include <vector>

#include "data/type_heap/type_heap.h"
#include "panel/draw/panel_draw_internal.h"
#include "ui/text/text_record_fields.h"
#include "zr/debug.h"
#include "zr/draw.h"
#include "zr/memory.h"
#include "zr/panel_text.h"

using namespace panelobj;
using namespace paneldraw;

namespace {

constexpr uInt32 kFormattedMultiLabel = 0x8000000;
constexpr uInt32 kWideLabelText = 0x1000000;
// A numeric label draws its value from a buffer of 1024 characters with
// its terminating zero: at most 1023 characters of the text.
constexpr int32 kNumericTextRoom = 1023;

// Puts the edited text in the stash and gives the label a duplicate to
// draw; a text that cannot be duplicated stays and nothing is stashed.
bool StashEditedText(ObjHeap heap, int32 label, TextRecHandle text) {
  if (RootWord(heap, kHdrExtStashedText) != 0) return false;
  const TextRecHandle copy = TDuplicate(text, false);
  if (!copy) return false;
  SetRootWord(heap, kHdrExtStashedText, int32(reinterpret_cast<intptr_t>(text)));
  PanelRecord<PanelLabel>(heap, label)->text = copy;
  return true;
}

// The text of a formatted multi-label: its owner's value in the display
// format of the owner's numeric text (part 10), put into "<...>" (at most
// 255 characters); the empty text without that part.
int32 FormattedItemText(ObjHeap heap, int32 label) {
  const int32 owner = OwnerHolding(heap, label, sizeof(PanelDDO));
  const int32 numericText = owner ? FindPart(heap, owner, kPartNumericText, 0) : 0;
  if (!numericText || !HoldsRecord(heap, numericText, sizeof(PanelNumericLabel)) ||
      !ObjIsKindOf(heap, owner, kClassDataDisplayObject))
    return TextPartReplace(heap, label, nullptr, 0, 0, 0);
  const TypeDesc *type = FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, owner)->typeId, 0);
  // The value through the owner's own owner; an owner on its own shows a
  // zeroed value of its type.
  const int32 above = OwnerHolding(heap, owner, kOwnedRecord);
  const void *value = above ? reinterpret_cast<const void *>(oDataPtr(heap, above, owner, 2, 0)) : nullptr;
  LStrHandle text = nullptr;
  (void)FormatDataToString(reinterpret_cast<LStrHandle>(PanelRecord<PanelNumericLabel>(heap, numericText)->format),
                           &text, type, value, heap, owner);
  std::string shown = "<";
  if (text) shown.append(reinterpret_cast<const char *>((**text).str), size_t((**text).cnt));
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
  shown += ">";
  if (shown.size() > 255) shown.resize(255);
  return TextPartReplace(heap, label, reinterpret_cast<const uInt8 *>(shown.data()), int32(shown.size()), 0, 0);
}

bool IsSystemFrameImage(int32 tag) {
  const int32 index = -(tag >> 16);
  return index >= 9 && index <= 20;
}

}  // namespace

namespace paneldraw {

// Whether the label's text is the active text of the panel's key focus.
bool LabelEdited(ObjHeap heap, TextRecHandle text) {
  if (!text || RootWord(heap, kHdrExtKeyFocusObject) == 0) return false;
  return reinterpret_cast<TextRecHandle>(intptr_t(RootWord(heap, kHdrExtKeyFocusText))) == text && TIsActive(text);
}

// The item texts of a multi-label: a list of Pascal strings {i32 count,
// strings} that holds count strings within its handle; -1 when it is no
// such list.
int32 MultiLabelItemCount(UHandle items) {
  if (!items || !AZIsHandle(items)) return -1;
  const int32 size = AZGetHandleSize(items);
  if (size < 4) return -1;
  int32 count;
  std::memcpy(&count, *items, 4);
  if (count < 0 || count > size - 4) return -1;
  int32 at = 4;
  for (int32 i = 0; i < count; ++i) {
    if (at >= size) return -1;
    at += 1 + (*items)[at];
  }
  return at <= size ? count : -1;
}

}  // namespace paneldraw

int32 LabelTextFromValue(ObjHeap heap, int32 label, TextRecHandle text, LStrHandle string) {
  if (!text) return 1;
  const uInt32 flags = Rec(heap, label)->flags;
  // String values come from the data space, formatted texts and item
  // texts from the engine's own zone: either is read when sound.
  const int32 stored = LiveStringLength(string);
  const bool live = stored >= 0;
  const int32 length = live ? stored : 0;
  if (flags & kWideLabelText) {
    // The string's bytes are 2-byte characters: the string is the block
    // {length, characters} the record takes.
    const int32 empty = 0;
    const void *block = length ? static_cast<const void *>(*string) : &empty;
    return TSetWideText(text, static_cast<const uInt8 *>(block));
  }
  if (flags & kFormattedMultiLabel) {
    UHandle shown = AZNewHandle(length + 6);
    if (!shown) return kErrMemFull;
    (*shown)[0] = '<';
    if (length) std::memcpy(*shown + 1, (**string).str, size_t(length));
    (*shown)[1 + length] = '>';
    const MgErr err = TReplaceText(text, reinterpret_cast<const uInt8 *>(*shown), length + 2);
    (void)AZDisposeHandle(shown);
    return err;
  }
  // A text that already shows the value is kept as it is laid out (a
  // redrawn display shows the same value again).
  const LStrHandle current = TGetText(text);
  const int32 currentLength = current ? LiveStringLength(current) : 0;
  if (currentLength == length && (length == 0 || std::memcmp((**current).str, (**string).str, size_t(length)) == 0))
    return 0;
  return TReplaceText(text, live ? (**string).str : nullptr, length);
}

int32 MLabelReplaceText(ObjHeap heap, int32 label, int32 item) {
  PanelMultiLabel *m = PanelRecord<PanelMultiLabel>(heap, label);
  if (m->label.cosmetic.part.flags & kFormattedMultiLabel) {
    if (m->label.cosmetic.part.partId != kPartMultiLabel) {
      DWarn("MLabelReplaceText: bad part ID");
      return 1;
    }
    return FormattedItemText(heap, label);
  }
  // The item list is checked before it is read; an index outside it is
  // pinned into it.
  const int32 count = MultiLabelItemCount(m->items);
  if (count <= 0) return TextPartReplace(heap, label, nullptr, 0, 0, 0);
  const uInt8 *s = CPStrIndex(m->items, item < 0 ? 0 : item >= count ? count - 1 : item);
  return TextPartReplace(heap, label, s ? s + 1 : nullptr, s ? s[0] : 0, 0, 0);
}

void LabelDraw(ObjHeap heap, int32 label, const void *data, int32 state) {
  CheckDrawState(heap, &state);
  if (!WNeedsDraw(&Rec(heap, label)->bounds) || Hidden(heap, label)) return;
  TextRecHandle text = LabelText(heap, label);
  const bool edited = LabelEdited(heap, text);
  bool changed = false;
  if (edited && (state == kDrawBlinkColours || state == kDrawBlinkNormal)) {
    state = kDrawNormal;
    changed = true;
  }
  if (PanelRecord<PanelCosmetic>(heap, label)->imageTag != 0) CosmeticDrawInState(heap, label, state);
  if (!text) {
    ReportNoText(label);
    return;
  }
  if ((state & 4) && edited && StashEditedText(heap, label, text)) text = LabelText(heap, label);
  if (!text) return;
  if (!changed && data && Rec(heap, label)->partId != 0) {
    LStrHandle string;
    std::memcpy(&string, data, sizeof string);
    (void)LabelTextFromValue(heap, label, text, string);
  }
  DColor textColour = 0, background = 0;
  TGetColors(text, &textColour, &background);
  const bool clearBackground = !DIsPixelPort() &&
                               IsSystemFrameImage(PanelRecord<PanelCosmetic>(heap, label)->imageTag) &&
                               background != kTransparentColour;
  if (clearBackground) textrec::Background(text) = kTransparentColour;
  if (state == kDrawBlinkColours && !(gBlinkColors[0] == kTransparentColour && gBlinkColors[1] == kTransparentColour)) {
    const int32 selStart = textrec::SelStart(text), selEnd = textrec::SelEnd(text);
    const DColor savedBackground = textrec::Background(text);
    const int32 runs = TGetNStyleRuns(text);
    std::vector<DColor> colours;
    for (int32 i = 0; i < runs; ++i) {
      DColor c = 0;
      TGetStyleRun(text, i, nullptr, &c, nullptr, nullptr);
      colours.push_back(c);
    }
    const DColor savedHeader = textrec::HeaderRun(text).colour;
    TSelectText(text, 0, TGetText(text) ? (**TGetText(text)).cnt : 0);
    if (gBlinkColors[0] != kTransparentColour) {
      textrec::HeaderRun(text).colour = gBlinkColors[0];
      for (int32 i = 0; i < textrec::RunCount(text); ++i) textrec::Runs(text)[i].colour = gBlinkColors[0];
    }
    if (savedBackground != kTransparentColour) textrec::Background(text) = gBlinkColors[1];
    TDraw(text);
    textrec::HeaderRun(text).colour = savedHeader;
    for (int32 i = 0; i < textrec::RunCount(text) && i < int32(colours.size()); ++i)
      textrec::Runs(text)[i].colour = colours[size_t(i)];
    textrec::Background(text) = savedBackground;
    TSelectText(text, selStart, selEnd);
  } else {
    TDraw(text);
  }
  if (clearBackground) textrec::Background(text) = background;
}

int32 LabelMethDraw(ObjHeap heap, int32 label, ObjArg data, ObjArg, ObjArg state, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, label, sizeof(PanelLabel))) return 0;
  LabelDraw(heap, label, DataArg(data), int32(state));
  return 0;
}

int32 MultiLabelMethDraw(ObjHeap heap, int32 label, ObjArg data, ObjArg, ObjArg stateArg, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, label, sizeof(PanelMultiLabel))) return 0;
  int32 state = int32(stateArg);
  CheckDrawState(heap, &state);
  if (!WNeedsDraw(&Rec(heap, label)->bounds)) return 0;
  const TextRecHandle text = LabelText(heap, label);
  if (LabelEdited(heap, text) && StashEditedText(heap, label, text)) Rec(heap, label)->flags |= kPartStaleDisplay;
  if (data) {
    PanelMultiLabel *m = PanelRecord<PanelMultiLabel>(heap, label);
    int32 count = MultiLabelItemCount(m->items);
    if (count < 1) {
      DInternalWarn("bad mlabel length");
      count = count < 0 ? 0 : count;
    }
    uInt16 value;
    std::memcpy(&value, DataArg(data), sizeof value);
    const int32 index = count == 0 ? 0 : value >= count ? count - 1 : int32(value);
    if (index != m->currentItem || (m->label.cosmetic.part.flags & kPartStaleDisplay)) {
      m->label.cosmetic.part.flags &= ~kPartStaleDisplay;
      m->currentItem = index;
      (void)MLabelReplaceText(heap, label, index);
    }
  }
  LabelDraw(heap, label, nullptr, state);
  return 0;
}

int32 NumericLabelMethDraw(ObjHeap heap, int32 label, ObjArg data, ObjArg, ObjArg state, ObjArg, ObjArg) {
  DrawDepth depth;
  if (!depth.Entered() || !HoldsRecord(heap, label, sizeof(PanelNumericLabel))) return 0;
  if (!data) {
    LabelDraw(heap, label, nullptr, int32(state));
    return 0;
  }
  // The owner's value in the label's own display format.
  // The label passed its check above: its owner word is read at once.
  const int32 owner = Rec(heap, label)->owner;
  const TypeDesc *type =
      owner && HoldsRecord(heap, owner, sizeof(PanelDDO)) && ObjIsKindOf(heap, owner, kClassDataDisplayObject)
          ? FindTypeIDTD(heap, PanelRecord<PanelDDO>(heap, owner)->typeId, 0)
          : nullptr;
  LStrHandle text = nullptr;
  (void)FormatDataToString(reinterpret_cast<LStrHandle>(PanelRecord<PanelNumericLabel>(heap, label)->format), &text,
                           type, DataArg(data), heap, owner);
  if (text && (**text).cnt > kNumericTextRoom) (**text).cnt = kNumericTextRoom;
  LabelDraw(heap, label, &text, int32(state));
  (void)DSDisposeHandle(reinterpret_cast<UHandle>(text));
  return 0;
}
