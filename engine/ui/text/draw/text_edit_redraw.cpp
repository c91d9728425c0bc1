// Drawing the lines an edit changed. A line shown before the edit still
// shows the right pixels after it when a line of the new layout has the
// same top, the same measures and the same bytes: its bytes lie wholly
// before the changed range, or wholly after it and moved by the edit's
// byte count. Lines are compared by their tops, both lists in top order.
// The style runs of bytes outside the changed range are those they had,
// since an edit restyles only what it inserts (the caller draws the whole
// record after any other restyling).
#include "ui/text/draw/text_edit_redraw.h"

#include <algorithm>
#include <cstring>

#include "draw/screen_primitives.h"
#include "ui/text/draw/text_draw_parts.h"
#include "ui/text/layout/text_layout_parts.h"
#include "ui/text/text_record_fields.h"
#include "zr/draw.h"
#include "zr/pens.h"
#include "zr/text_draw.h"

namespace textdraw {

namespace {
// Lines are placed by the dest rect's top, left and right; its bottom
// follows the text's height.
bool SameColumns(const LRect &a, const LRect &b) { return a.top == b.top && a.left == b.left && a.right == b.right; }
}  // namespace

bool EditRedraw::CanDrawPart(TextRecHandle record) {
  const uInt32 flags = textrec::Flags(record);
  // Only an active text is surely drawn line by line; a shown highlight
  // would be inverted again by a whole redraw.
  if (!(flags & kTextRecActive) || (flags & (kTextRecCollapsed | kTextRecHighlightShown))) return false;
  if (!textrec::LineTable(record) || textrec::Rotated(record)) return false;
  if (textrec::Background(record) == kDTransparent) return false;
  if (gPort.recording) return false;
  return DCurrentDrawFuncTable()->slots[kDrawTextDraw] == reinterpret_cast<void *>(&HostTDraw);
}

template <typename Visit>
int32 EditRedraw::ForEachShownLine(TextRecHandle record, Visit visit) {
  const UHandle table = textrec::LineTable(record);
  const Rect view = textrec::ViewRect(record);
  const int32 count = textrec::LineHeader(table)->count;
  const int32 length = textrec::TextLength(record);
  int32 v = textrec::DestRect(record).top;
  int32 i = view.top < view.bottom ? textlayout::PassBlocksAbove(textrec::Lines(table), count, view.top, &v) : 0;
  for (; i < count && v < view.bottom; ++i) {
    const LineEntry *lines = textrec::Lines(table);
    const LineEntry line = lines[i];
    if (v + line.height > view.top) visit(ShownLine{i, v, line.start, i + 1 < count ? lines[i + 1].start : length, line});
    v += line.height;
  }
  return v;
}

void EditRedraw::NoteBefore(TextRecHandle record) {
  noted_ = CanDrawPart(record);
  changeKnown_ = false;
  if (!noted_) return;
  view_ = textrec::ViewRect(record);
  dest_ = textrec::DestRect(record);
  mode_ = textrec::Mode(record);
  background_ = textrec::Background(record);
  before_.clear();
  bottom_ = ForEachShownLine(record, [this](const ShownLine &line) { before_.push_back(line); });
}

void EditRedraw::NoteChange(TextRecHandle record) {
  const UHandle table = textrec::LineTable(record);
  if (!table) return;
  const LineTableHeader *header = textrec::LineHeader(table);
  // Without a pending change nothing moved; a change of unknown range
  // (changeStart < 0) lays out and draws everything.
  changeKnown_ = !(header->dirty & 1) || header->changeStart >= 0;
  if (header->dirty & 1) {
    changeStart_ = header->changeStart;
    changeEnd_ = header->changeStart + header->changeLength;
    delta_ = header->delta;
  } else {
    changeStart_ = changeEnd_ = delta_ = 0;
  }
}

bool EditRedraw::Unchanged(const ShownLine &line) const {
  // The first old line at the same top, with the same measures.
  const auto old = std::lower_bound(before_.begin(), before_.end(), line.top,
                                    [](const ShownLine &a, int32 top) { return a.top < top; });
  if (old == before_.end() || old->top != line.top) return false;
  const LineEntry &a = old->entry, &b = line.entry;
  if (a.ascent != b.ascent || a.height != b.height || a.width != b.width ||
      a.widthWithoutBlanks != b.widthWithoutBlanks)
    return false;
  // The same bytes: wholly before the change, or wholly after it (in the
  // old text, after the changeEnd - delta bytes it replaced).
  if (old->end <= changeStart_) return line.start == old->start && line.end == old->end;
  if (old->start >= changeEnd_ - delta_) return line.start == old->start + delta_ && line.end == old->end + delta_;
  return false;
}

void EditRedraw::Draw(TextRecHandle record) {
  const bool same = noted_ && changeKnown_ && CanDrawPart(record) && textrec::Mode(record) == mode_ &&
                    textrec::Background(record) == background_ &&
                    std::memcmp(&textrec::ViewRect(record), &view_, sizeof view_) == 0 &&
                    SameColumns(textrec::DestRect(record), dest_);
  noted_ = false;
  if (!same) {
    TDraw(record);
    return;
  }
  SavedPen pen;
  DSaveCurPen(&pen);
  const int32 bottom = ForEachShownLine(record, [&](const ShownLine &line) {
    // The record's text and table stay put while lines are drawn: drawing
    // allocates only pointer blocks.
    if (!Unchanged(line))
      TXDrawLinePiece(record, &textrec::Lines(textrec::LineTable(record))[line.index], line.top,
                      textrec::TextBytes(record), textrec::TextLength(record));
  });
  if (bottom != bottom_) PaintBelowLines(record, view_, bottom);
  DRestoreCurPen(&pen);
}

}  // namespace textdraw
