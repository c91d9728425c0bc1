// The text sink over a file.
#include <cstring>
#include <new>

#include "manager/output/string_output.h"
#include "platform/files/private_file.h"
#include "zr/printf.h"

// Writes formatted text to a file through stdio, under its own clone of the name, so the caller's
// name object may go away first. Until Open obtains a stream, Write and Flush do nothing, and the
// destructor closes only a stream that was opened.
FileSink::FileSink(const OutputFileNameBase &name) : name_(name.Clone()) {}

FileSink::~FileSink() {
  if (open_) fclose(stream_);
  delete name_;
}

FileSink *NewFileSink(const OutputFileNameBase &name) {
  try {
    return new FileSink(name);
  } catch (...) {
    return nullptr;
  }
}

void FileSink::Open(int32 flag) {
  if (open_) return;
  stream_ = platform::OpenPrivateFile(
      name_->Path(), flag != 0 ? platform::PrivateFileMode::kAppend : platform::PrivateFileMode::kTruncate);
  open_ = stream_ != nullptr;
}

void FileSink::Flush() {
  if (open_) fflush(stream_);
}

void FileSink::Write(const char *format, va_list args) {
  if (!open_ || !format) return;
  const int32 length = int32(strlen(format));
  va_list counting;
  va_copy(counting, args);
  // This pass only counts, on a copy because formatting uses up a va_list. A count of 2047 still
  // fits line_ with its NUL; 2048 is dropped whole.
  const int32 count = SPrintfv(nullptr, 0, format, length, counting);
  va_end(counting);
  if (count > int32(sizeof line_) - 1) return;
  const int32 n = SPrintfv(line_, int32(sizeof line_) - 1, format, length, args);
  line_[n] = '\0';
  fputs(line_, stream_);
}
