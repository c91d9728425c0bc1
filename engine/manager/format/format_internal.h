// The parts of the formatting engine: the bounded output, a parsed
// conversion specification and the writers of each conversion.
#pragma once

#include <cstdarg>

#include "zr/types.h"

namespace fmt {
// The output: a buffer that is never overrun, or a count only.
class Output {
 public:
  Output(char *out, int32 size) : out_(out), size_(out ? size : 0) {}
  bool Full() const { return out_ && position_ >= size_; }
  void Put(uInt8 c) {
    if (!out_)
      ++position_;
    else if (position_ < size_)
      out_[position_++] = char(c);
  }
  void PutText(const char *text, int32 n) {
    for (int32 i = 0; i < n; ++i) Put(uInt8(text[i]));
  }
  int32 Position() const { return position_; }
  void Restart() { position_ = 0; }

 private:
  char *out_;
  int32 size_;
  int32 position_ = 0;
};

struct Spec {
  bool left = false;
  uInt8 fill = ' ';
  int32 width = 0;
  int32 precision = -1;
  int32 numType = 0;  // with a type the argument is a pointer to it
  bool isLong = false;
  uInt8 conversion = 0;
};

// One argument value, read as the conversion needs it.
union ArgValue {
  int32 i;
  uInt32 u;
  double d;
  const void *p;
};

// Writes one conversion with its value. The separator is the current
// decimal separator.
void WriteConversion(Output *out, const Spec &spec, const ArgValue &value, uInt8 separator);
// The number text of a value of the numeric type under the display code.
int32 NumberText(const void *value, int32 numType, int32 code, uInt8 separator, char *buffer);
// Whether a fixed-form text of the value fits in room characters before
// its fraction.
bool FixedFits(int32 numType, const void *value, int32 room);
}  // namespace fmt
