// Layout of wrapped text (kinds 1 and 4), incremental. An edit leaves a
// changed range (change start, its length in the current text and the net
// byte count delta). Layout starts again at the line before the line that
// holds the change; old lines that start beyond the changed range survive
// with their starts moved by delta. New lines are built until one ends
// exactly where a surviving old line starts (the rest of the table is
// still right, so the build stops there) or until the text's end. The new
// lines then replace the old ones between, and the dest rect's height
// changes by the new lines' heights less the replaced ones'.
#include <algorithm>
#include <cstring>

#include "ui/text/layout/text_layout_wrap_line.h"
#include "zr/debug.h"
#include "zr/memory.h"
#include "zr/text_chars.h"

namespace textlayout {
namespace {

// The lines of one build, in an AZ handle that grows by a table block.
class NewLines {
 public:
  NewLines() : handle_(NewLineTable(kLineTableBlock)), capacity_(kLineTableBlock) {}
  ~NewLines() {
    if (handle_) AZDisposeHandle(handle_);
  }
  NewLines(const NewLines &) = delete;
  NewLines &operator=(const NewLines &) = delete;
  bool ok() const { return handle_ != nullptr; }
  int32 count() const { return count_; }
  int32 height() const { return height_; }
  const LineEntry *lines() const { return Lines(handle_); }
  [[nodiscard]] bool Append(const LineEntry &line) {
    if (count_ == capacity_) {
      if (SetLineCapacity(handle_, capacity_ + kLineTableBlock) != kErrNone) return false;
      capacity_ += kLineTableBlock;
    }
    Lines(handle_)[count_++] = line;
    height_ += line.height;
    return true;
  }

 private:
  static LineEntry *Lines(UHandle handle) { return textrec::Lines(handle); }
  UHandle handle_;
  int32 capacity_;
  int32 count_ = 0;
  int32 height_ = 0;
};

bool EndsWithLineEnd(TextRecHandle record) {
  const int32 length = textrec::TextLength(record);
  if (length == 0) return false;
  return TXLineEndAt(record, textrec::TextBytes(record) + TXStepChar(record, length, -1));
}

}  // namespace

bool LayOutWrappedLines(TextRecHandle record) {
  if (textrec::Flags(record) & kTextRecCollapsed) return true;
  const LRect dest = textrec::DestRect(record);
  int32 width = dest.right - dest.left;
  if (width < 1) {
    DInternalWarn("Doc rect is not a valid rectangle");
    width = 1;
  }
  const int32 length = textrec::TextLength(record);
  UHandle table = textrec::LineTable(record);

  // Which old lines are kept: [0, first) before the build and, once the
  // build meets them again, those from the meeting line on. Nothing of the
  // record changes until every block the layout needs is had, so that a
  // layout without memory leaves the old one as it was.
  const bool everything =
      !table || textrec::LineHeader(table)->changeStart < 0 || !(textrec::LineHeader(table)->dirty & 1) ||
      (textrec::LineHeader(table)->changeStart == 0 && textrec::LineHeader(table)->changeLength >= length);
  const int32 oldCount = everything ? 0 : textrec::LineHeader(table)->count;
  const int32 delta = everything ? 0 : textrec::LineHeader(table)->delta;
  int32 first = 0, survivor = 0;
  if (!everything) {
    const LineTableHeader &header = *textrec::LineHeader(table);
    const LineEntry *old = textrec::Lines(table);
    const int32 holding = FirstLineAfter(old, oldCount, header.changeStart);
    survivor = FirstLineAfter(old, oldCount, header.changeStart + header.changeLength - delta);
    first = std::max(holding - 2, 0);
  }

  NewLines built;
  if (!built.ok()) {
    DInternalWarn("Couldn't allocate nlt");
    return false;
  }
  const WrapRules rules = WrapRulesFor(record, width);
  int32 removedHeight = 0;
  for (int32 i = first; i < survivor; ++i) removedHeight += textrec::Lines(table)[i].height;
  int32 next = survivor;  // the first old line not yet passed
  bool met = false;
  for (int32 at = first < oldCount ? textrec::Lines(table)[first].start : 0; at < length && !met;) {
    LineEntry line;
    const int32 end = BreakWrappedLine(rules, at, &line);
    if (!built.Append(line)) {
      DInternalWarn("Couldn't allocate nlt");
      return false;
    }
    for (; next < oldCount && textrec::Lines(table)[next].start + delta < end; ++next)
      removedHeight += textrec::Lines(table)[next].height;
    met = next < oldCount && textrec::Lines(table)[next].start + delta == end;
    at = end;
  }
  if (!met) {
    for (; next < oldCount; ++next) removedHeight += textrec::Lines(table)[next].height;
    const bool finalEmptyLine = length == 0 || (!rules.hex && EndsWithLineEnd(record));
    if (finalEmptyLine && !built.Append(FinalEmptyLine(record))) {
      DInternalWarn("Couldn't allocate nlt");
      return false;
    }
  }

  // Splice: old [0, first), the new lines, old [next, oldCount) moved by delta.
  const int32 kept = oldCount - next;
  const int32 count = first + built.count() + kept;
  if (!table) {
    table = NewLineTable(count);
    if (!table) {
      DInternalWarn("Couldn't allocate lt");
      return false;
    }
    textrec::LineHeader(table)->goalH = kNoGoalH;
    textrec::LineTable(record) = table;
  } else if ((everything || count > oldCount) && SetLineCapacity(table, count) != kErrNone) {
    DInternalWarn("Couldn't resize lt");
    return false;
  }
  LineEntry *lines = textrec::Lines(table);
  std::memmove(lines + first + built.count(), lines + next, size_t(kept) * sizeof(LineEntry));
  for (int32 i = first + built.count(); i < count; ++i) lines[i].start += delta;
  std::memcpy(lines + first, built.lines(), size_t(built.count()) * sizeof(LineEntry));
  if (count < oldCount) (void)SetLineCapacity(table, count);  // shrinking keeps the block
  textrec::LineHeader(table)->count = count;
  LRect &newDest = textrec::DestRect(record);
  if (everything) newDest.bottom = newDest.top;
  newDest.bottom += built.height() - removedHeight;
  return true;
}

}  // namespace textlayout
