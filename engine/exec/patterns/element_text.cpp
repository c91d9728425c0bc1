// Single elements of the spreadsheet routines, written and read by the
// format engine in its single-value form: the format's first conversion
// takes the element and the text around it is kept.
#include "exec/patterns/patterns_internal.h"

#include "zr/format_string.h"
#include "zr/streams.h"

int32 ElementTextBound(const TypeDesc *elementType, const void *element, const uInt8 *format, int32 formatLength) {
  return FormatPreflight(FormatValues::Single(elementType, element), format, formatLength, false);
}

int32 WriteElementText(const TypeDesc *elementType, const void *element, const uInt8 *format, int32 formatLength,
                       uInt8 *out, int32 room) {
  MemByteStream sink(out, room);
  MgErr err = kErrNone;
  return FormatToSink(FormatValues::Single(elementType, element), format, formatLength, &sink, false, &err);
}

MgErr ScanElementText(const TypeDesc *elementType, void *element, const uInt8 *format, int32 formatLength,
                      const uInt8 *field, int32 fieldLength) {
  MemByteStream source(const_cast<uInt8 *>(field), fieldLength);
  MgErr err = kErrNone;
  // A field that does not hold a value leaves the element's default: the
  // element is fresh, so the scan's own default (zero, empty) is it.
  (void)ScanWithSource(format, formatLength, &source, ScanOutputs::Single(elementType, element, nullptr), &err,
                       false);
  return err == kErrMemFull ? err : kErrNone;
}
