// Breaking wrapped text (kinds 1 and 4) into lines, one line at a time.
#pragma once

#include "ui/text/layout/text_layout_parts.h"

namespace textlayout {

// What every line of one layout pass shares: the width, how lines break
// and how widths are found (measured, counted for a fixed-pitch font, or
// counted in hex digits).
struct WrapRules {
  TextRecHandle record;
  int32 width;    // the dest width, at least 1
  bool wordWrap;  // kind 4; else lines break at any character
  bool password;  // blanks and break characters are no break opportunities
  bool rightJustified;
  // A single fixed-pitch font: a line of k characters is overhang + k x
  // advance wide.
  bool fixedPitch;
  int32 advance;
  int32 overhang;
  // Hex display: bytes per line, a space's width, and whether the hex
  // digits are as wide as the space (widths are then counted).
  bool hex;
  int32 hexBytes;
  int32 spaceWidth;
  bool hexCounted;
};

// The rules of a pass for the record at its current dest width.
WrapRules WrapRulesFor(TextRecHandle record, int32 width);

// Builds the line that starts at start (< the text length) into *line and
// answers where it ends (where the next line starts).
int32 BreakWrappedLine(const WrapRules &rules, int32 start, LineEntry *line);

}  // namespace textlayout
