// Redrawing a text record after an edit without drawing it whole: what the
// view showed is noted before the edit, and after the edit's layout only
// the lines whose place, measures or bytes changed are drawn again, with
// the area below the last line when the text's bottom moved. Every line
// whose text and layout are unchanged already shows what a whole redraw
// would draw, so the screen ends as TDraw would leave it. Whenever that
// cannot be known (the text scrolled, its view, mode, colours or runs
// changed, a highlight is on the screen, the port records a picture or
// draws through another table, a turned or transparent text) the record
// is drawn whole with TDraw. An edit that restyled bytes outside the ones
// it inserted is drawn whole by its caller.
#pragma once

#include <vector>

#include "zr/text_record.h"

namespace textdraw {

class EditRedraw {
 public:
  // Notes the view of a laid-out record before an edit.
  void NoteBefore(TextRecHandle record);
  // Notes the bytes the edit changed, as the line table holds them before
  // the next layout: [changeStart, changeStart + changeLength) of the new
  // text replaced changeLength - delta bytes of the old one. Call after
  // the edit and before its layout.
  void NoteChange(TextRecHandle record);
  // After the edit's layout: draws what changed, or the whole record.
  void Draw(TextRecHandle record);

 private:
  struct ShownLine {
    int32 index;
    int32 top;
    int32 start;
    int32 end;
    LineEntry entry;
  };
  static bool CanDrawPart(TextRecHandle record);
  // Hands each line the view shows to visit, in top order; answers where
  // the lines end (the top of the first line below the view, else the
  // text's bottom).
  template <typename Visit>
  static int32 ForEachShownLine(TextRecHandle record, Visit visit);
  bool Unchanged(const ShownLine &line) const;

  bool noted_ = false;
  bool changeKnown_ = false;
  Rect view_{};
  LRect dest_{};
  uInt32 mode_ = 0;
  DColor background_ = 0;
  int32 bottom_ = 0;  // where the rest of the view below the lines starts
  int32 changeStart_ = 0, changeEnd_ = 0, delta_ = 0;
  std::vector<ShownLine> before_;
};

}  // namespace textdraw
