// The value operations of slides and knobs. The slide updater moves the thumbs of a slide or a knob to the places
// their values name on the scale (part 17) and shows the value. A slide's
// thumb is centred, along the slide's axis, on the pixel its value maps
// to, limited to the scale's pixel span; a knob's thumb is centred on the
// point its value maps to around the scale's centre, at the distance the
// thumb stands from the centre. Called by the DisplayVal of slides and
// knobs (flags 7) and by their Draw (flags 0) before the parts are drawn.
#pragma once

#include "zr/objheap.h"
#include "zr/type_desc.h"
#include "zr/types.h"

// Flags of MoveSlideThumbs.
enum : int32 {
  kSlideThumbsDraw = 1,       // draw now (the whole slide, with the new value)
  kSlideThumbsDisplays = 2,   // show the values in the digital displays (parts 8001)
  kSlideThumbsPanelPort = 4,  // the panel's window (or the hidden window) is the port for the call
};

// Moves every thumb whose value changed (all of them without old data, or
// while an array's element walks the cells; a value that is not a cluster
// moves thumb 0 whatever) and shows the value as the flags ask: the OR of
// the digital displays' DisplayVal results and of the redraw, which is
// 0x20000 when the slide was invalidated instead of drawn. A flag beyond
// the three is reported and ignored.
int32 MoveSlideThumbs(ObjHeap heap, int32 control, const void *oldData, const void *newData, int32 flags);

// The value the fill part (23) of a slide or knob shows for the control's
// value: the number as a double. False, with 0, for no value or a value
// that is not a number (a cluster's fill shows 0).
bool SlideFillValue(const TypeDesc *type, const void *value, double *fill);
