// Output buffers: byte sinks for binary writers. A writer asks the sink for
// room for n bytes (Reserve) and stores its bytes there. A sink that only
// counts hands out no room and no error, so the same writer code measures
// the size of what it would write.
#pragma once

#include "zr/types.h"

class OutputBuf {
 public:
  // Room for the next n bytes, or NULL. *error receives the sink's error;
  // a sink in error stays in error and hands out nothing.
  virtual UPtr Reserve(uInt32 n, MgErr *error) = 0;
  // The number of bytes reserved so far.
  virtual int32 Position() = 0;
  virtual ~OutputBuf();
};

// Counts the bytes reserved; never hands out room.
class CountingOutputBuf final : public OutputBuf {
 public:
  UPtr Reserve(uInt32 n, MgErr *error) override;
  int32 Position() override { return position_; }

 private:
  int32 position_ = 0;
};

// A fixed block of capacity bytes; a capacity of -1 is unbounded. A
// reservation that does not fit records 74; a NULL block records 1.
class StaticOutputBuf final : public OutputBuf {
 public:
  StaticOutputBuf(void *block, int32 capacity);
  ~StaticOutputBuf() override;
  UPtr Reserve(uInt32 n, MgErr *error) override;
  int32 Position() override { return position_; }

 private:
  MgErr error_ = kErrNone;
  UPtr block_;
  uInt32 capacity_;
  int32 position_ = 0;
};
