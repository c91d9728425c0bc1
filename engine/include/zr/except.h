// The engine's exception: classes signal failures with ZRExcept, which
// carries an MgErr code, a message, the place it was raised and a short
// stack trace. Exported functions never let an exception escape: they run
// their work through ZRCallGuarded, which turns whatever was thrown into
// an MgErr.
#pragma once

#include <exception>

#include "zr/debug.h"
#include "zr/types.h"

class ZRExcept : public std::exception {
 public:
  static constexpr int32 kStackDepth = 8;

  // An empty exception (error 0), to be filled by FromCurrent.
  ZRExcept();
  // message and file may be NULL (empty); captures the raiser's stack.
  ZRExcept(MgErr error, const char *message, const char *file, int32 line);
  ZRExcept(const ZRExcept &other);
  ZRExcept &operator=(const ZRExcept &other);
  ~ZRExcept() override;

  const char *what() const noexcept override { return detail_; }
  [[nodiscard]] virtual MgErr Error() const { return error_; }
  virtual const char *File() const { return file_; }
  virtual int32 Line() const { return line_; }
  virtual const char *Message() const { return message_; }
  virtual const StackTrace &Stack() const { return stack_; }

  // Called inside a catch-all handler: classifies the exception in flight
  // into *out and returns out. An allocation failure becomes error 2, a
  // ZRExcept is copied, anything else becomes error 42 and is reported as
  // an internal warning.
  static ZRExcept *FromCurrent(ZRExcept *out);

 private:
  MgErr error_ = kErrNone;
  char message_[128] = {};
  char file_[32] = {};
  int32 line_ = 0;
  char detail_[256] = {};
  StackTrace stack_{kStackDepth};
};

#define ZR_THROW(error, message) throw ZRExcept((error), (message), __FILE__, __LINE__)

// The error of the exception in flight; only inside a catch-all handler.
[[nodiscard]] MgErr ZRCurrentExceptionError();

// Runs work (returning MgErr) and turns any exception it throws into its
// error code: the frame every exported function that runs class code uses.
template <typename Work>
[[nodiscard]] MgErr ZRCallGuarded(Work &&work) noexcept {
  try {
    return work();
  } catch (...) {
    return ZRCurrentExceptionError();
  }
}
