// Output buffers: byte sinks for binary writers. A writer asks the sink for
// room for n bytes (Reserve) and stores its bytes there. A sink that only
// counts hands out no room and no error, so the same writer code measures
// the size of what it would write.
#pragma once

#include "zr/files.h"
#include "zr/types.h"

class OutputBuf {
 public:
  // Room for the next n bytes, or NULL. *error receives the sink's error;
  // a sink in error stays in error and hands out nothing.
  virtual UPtr Reserve(uInt32 n, MgErr *error) = 0;
  // The number of bytes reserved so far.
  virtual int32 Position() = 0;
  // Where the next reservation would start and, in *available, how many
  // bytes it may take there; NULL when the sink cannot say so (or is in
  // error). A writer may put bytes there before it knows how many it
  // needs, and then reserves what it wrote.
  virtual UPtr Room(uInt32 *available);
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
  UPtr Room(uInt32 *available) override;

 private:
  MgErr error_ = kErrNone;
  UPtr block_;
  uInt32 capacity_;
  int32 position_ = 0;
};

// A growing AZ handle. The handle is made at once with the initial size
// (failure records 2); room beyond it grows the handle with some slack.
class HandleOutputBuf final : public OutputBuf {
 public:
  explicit HandleOutputBuf(int32 initialSize);
  ~HandleOutputBuf() override;
  UPtr Reserve(uInt32 n, MgErr *error) override;
  int32 Position() override { return position_; }
  // The handle cut to the bytes reserved, or NULL when the buffer is in
  // error. With take the caller owns the handle from then on.
  UHandle GetHandle(bool take);

 private:
  MgErr error_ = kErrNone;
  UHandle handle_;
  int32 capacity_ = 0;
  int32 position_ = 0;
};

// The room of a DS long string, written in one pass: the bytes go after
// its count, into the bytes the handle holds. A reservation past them
// records 2 and marks the buffer full (the caller may then size the string
// and write again). Finish sets the count to the bytes reserved and cuts
// the handle to them.
class LStrOutputBuf final : public OutputBuf {
 public:
  // Writes into h; a null h has no room.
  explicit LStrOutputBuf(UHandle h);
  UPtr Reserve(uInt32 n, MgErr *error) override;
  int32 Position() override { return position_; }
  UPtr Room(uInt32 *available) override;
  bool Full() const { return full_; }
  [[nodiscard]] MgErr Finish();

 private:
  bool full_ = false;
  UHandle handle_;
  int32 capacity_;  // bytes the handle holds after the count
  int32 position_ = 0;
};

// A file, written through a buffer: the bytes of one reservation are
// written when the next reservation, Close or the destructor comes. A
// short write records 4.
class FileOutputBuf final : public OutputBuf {
 public:
  // Creates or replaces the file at path and closes it at the end.
  explicit FileOutputBuf(Path path);
  // Writes to a file the caller keeps open.
  explicit FileOutputBuf(File file);
  ~FileOutputBuf() override;
  UPtr Reserve(uInt32 n, MgErr *error) override;
  int32 Position() override { return position_; }
  // Writes what is pending and closes an owned file; the first error
  // recorded is kept and returned.
  [[nodiscard]] MgErr Close();

 private:
  void MakeBuffer();
  void WritePending();

  MgErr error_ = kErrNone;
  File file_ = nullptr;
  bool closeAtEnd_;
  UHandle buffer_ = nullptr;
  int32 bufferCapacity_ = 0;
  int32 pending_ = 0;
  int32 position_ = 0;
};
