// Shared pieces of the number formatters.
#pragma once

#include "zr/types.h"

namespace numtext {

// Appends to a buffer of size bytes without ever writing past it: bytes
// beyond size - 1 are counted but dropped, and the text is NUL-terminated
// where it was cut. A length of size or more means the text did not fit.
class TextOut {
 public:
  TextOut(char *buffer, int32 size) : buffer_(buffer), size_(size) {}
  void Put(char c) {
    if (length_ < size_ - 1) buffer_[length_] = c;
    ++length_;
  }
  void Put(const char *text) {
    while (*text) Put(*text++);
  }
  void Put(const char *text, int32 count) {
    for (int32 i = 0; i < count; ++i) Put(text[i]);
  }
  // Terminates the text and returns its full length.
  int32 Finish() {
    if (size_ > 0) buffer_[length_ < size_ - 1 ? length_ : size_ - 1] = '\0';
    return length_;
  }
  int32 Length() const { return length_; }

 private:
  char *buffer_;
  int32 size_;
  int32 length_ = 0;
};

// Work buffers hold any one number's text.
constexpr int32 kWorkSize = 1024;

// The fixed (k <= 0) or exponent (k > 0) text of x; the full length is
// returned, the text cut to the buffer.
int32 FixedOrExponentText(long double x, int32 k, char *buffer, int32 size, uInt8 separator);
// The engineering text of x with p digits after the separator, or with
// si the SI text (-1 for a slot holding 100, -2 for an exponent outside
// -24..24); see NumToTextEng.
int32 EngineeringText(long double x, int32 p, char *buffer, int32 size, uInt8 separator, int32 *slot, bool si);

}  // namespace numtext
