// The text-sink base classes: the plain sink and the line-counting sink.
#include "manager/output/string_output.h"

// Gives sinks their shared calls: Printf packs its arguments for the virtual Printfv, while Open
// and Flush do nothing unless overridden.
StringOutput::~StringOutput() = default;

void StringOutput::Open(int32) {}

int32 StringOutput::Printf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int32 result = Printfv(format, args);
  va_end(args);
  return result;
}

void StringOutput::Flush() {}

int32 CountingOutput::Printf(const char *format, ...) {
  va_list args;
  va_start(args, format);
  const int32 result = Printfv(format, args);
  va_end(args);
  return result;
}

int32 CountingOutput::Printfv(const char *format, va_list args) {
  // A call made from inside Write finds busy_ set and is neither written nor counted.
  if (!busy_) {
    busy_ = true;
    Write(format, args);
    busy_ = false;
    ++lineCount_;
  }
  return lineCount_;
}

void CountingOutput::Flush() {}
