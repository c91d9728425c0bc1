// Byte streams and input buffers over files.
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "tests/files/file_manager/file_fixture.h"
#include "zr/file_refnums.h"
#include "zr/number_text.h"
#include "zr/numeric.h"
#include "zr/streams.h"

namespace {
class FileStreamTest : public FileTest {
 protected:
  // Opens a file of the scratch folder, positioned at offset.
  File Open(const std::string &name, int32 offset = 0, int32 access = kAccessReadWrite) {
    File f = nullptr;
    EXPECT_EQ(FMOpen(&f, P(name), access, kDenyNone), kErrNone) << name;
    if (f && offset) {
      EXPECT_EQ(FMSeek(f, offset, kSeekFromStart), kErrNone);
    }
    return f;
  }
  int32 Tell(File f) {
    int32 at = -1;
    EXPECT_EQ(FMTell(f, &at), kErrNone);
    return at;
  }
  // Makes a pipe of the scratch folder and opens both its ends: false
  // when that fails. Opened for reading and writing, the pipe opens without
  // a partner; it then stands as the writer for the read-only end.
  bool OpenPipe(const std::string &name, File *writeEnd, File *readEnd) {
    if (mkfifo(Native(name).c_str(), 0600) != 0) {
      ADD_FAILURE() << "cannot make the pipe " << name;
      return false;
    }
    *writeEnd = Open(name);
    *readEnd = Open(name, 0, kAccessRead);
    return *writeEnd && *readEnd;
  }
  // A pipe of the scratch folder holding bytes, its writer gone: its read
  // end, or null.
  File PipeHolding(const std::string &name, const std::string &bytes) {
    File writeEnd = nullptr, readEnd = nullptr;
    if (!OpenPipe(name, &writeEnd, &readEnd)) return nullptr;
    int32 written = 0;
    EXPECT_EQ(FMWrite(writeEnd, int32(bytes.size()), &written, bytes.data()), kErrNone);
    EXPECT_EQ(written, int32(bytes.size()));
    EXPECT_EQ(FMClose(writeEnd), kErrNone);
    return readEnd;
  }
  // Bytes 0, 1, 2, ... of the given length.
  static std::string Counting(int32 length) {
    std::string s(size_t(length), '\0');
    for (int32 i = 0; i < length; ++i) s[size_t(i)] = char(i * 7 + i / 251);
    return s;
  }
};

TEST_F(FileStreamTest, AttachCountsFromThePosition) {
  Write("f", "0123456789");
  File f = Open("f", 4);
  FileByteStream s;
  EXPECT_FALSE(s.IsValid());
  ASSERT_EQ(s.Attach(f), kErrNone);
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(s.Remaining(), 6);
  EXPECT_EQ(s.Position(), 4);
  EXPECT_EQ(FMClose(f), kErrNone);
}

TEST_F(FileStreamTest, AttachRefNumTakesTheRefnumsFile) {
  Write("f", "0123456789");
  File f = Open("f", 3);
  FileRefNum refnum = 0;
  ASSERT_EQ(FNewRefNum(P("f"), f, &refnum), kErrNone);
  FileByteStream s;
  ASSERT_EQ(s.AttachRefNum(refnum), kErrNone);
  EXPECT_EQ(s.Remaining(), 7);
  uInt8 b = 0;
  EXPECT_EQ(s.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, '3');
  ASSERT_EQ(FDisposeRefNum(refnum), kErrNone);
  FileByteStream dead;
  EXPECT_EQ(dead.AttachRefNum(refnum), kErrArg);
  EXPECT_FALSE(dead.IsValid());
  EXPECT_EQ(FMClose(f), kErrNone);
}

// A pipe has no position and no size: attaching must not fail on the
// position query, and the stream's reads run until the writers are gone.
TEST_F(FileStreamTest, AttachesToAPipe) {
  File writeEnd = nullptr, readEnd = nullptr;
  ASSERT_TRUE(OpenPipe("pipe", &writeEnd, &readEnd));
  FileByteStream sink, source;
  ASSERT_EQ(sink.Attach(writeEnd), kErrNone);
  ASSERT_EQ(source.Attach(readEnd), kErrNone);
  EXPECT_TRUE(source.IsValid());
  EXPECT_EQ(source.Position(), 0);
  EXPECT_EQ(source.Remaining(), FileByteStream::kUnboundedRemaining);

  EXPECT_EQ(sink.Write("hello ", 6), kErrNone);
  EXPECT_EQ(sink.WriteByte('w'), kErrNone);
  EXPECT_EQ(sink.Printf("%s%d", "orld", 42), 6);
  EXPECT_EQ(sink.Remaining(), FileByteStream::kUnboundedRemaining);
  EXPECT_EQ(sink.Position(), 0);

  uInt8 b = 0;
  EXPECT_EQ(source.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, 'h');
  char out[16] = {};
  int32 actual = -1;
  EXPECT_EQ(source.Read(5, &actual, out), kErrNone);
  EXPECT_EQ(std::string(out, size_t(actual)), "ello ");
  UPtr p = source.GetPtr(3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p, "wor", 3), 0);
  EXPECT_EQ(source.Remaining(), FileByteStream::kUnboundedRemaining);
  // A pipe cannot move forward: the failed seek is reported, not taken
  // for a move. A move back gives back a byte the stream kept.
  EXPECT_NE(source.Skip(1), kErrNone);
  EXPECT_EQ(source.Skip(-1), kErrNone);
  EXPECT_EQ(source.Position(), 8);

  // With the last writer gone the read gives what was left and end of file.
  EXPECT_EQ(FMClose(writeEnd), kErrNone);
  EXPECT_EQ(source.Read(10, &actual, out), kErrEOF);
  EXPECT_EQ(std::string(out, size_t(actual)), "rld42");
  EXPECT_EQ(FMClose(readEnd), kErrNone);
}

// A pipe cannot move back: a peek there used to lose its byte (the seek
// back failed), so the next read skipped it and scans from a pipe failed.
// The byte a peek takes stays next for every kind of read and for a
// forward skip, however often it is peeked; the position counts the bytes
// read, which is how a scan sees that it took some.
TEST_F(FileStreamTest, APeekAtAPipeKeepsItsByte) {
  File writeEnd = nullptr, readEnd = nullptr;
  ASSERT_TRUE(OpenPipe("pipe", &writeEnd, &readEnd));
  FileByteStream source;
  ASSERT_EQ(source.Attach(readEnd), kErrNone);
  // All the bytes wait in the pipe with the writer gone, so that a lost
  // byte shows as a wrong one or an early end, never as a read that waits.
  int32 written = 0;
  ASSERT_EQ(FMWrite(writeEnd, 12, &written, "abcdefghijkl"), kErrNone);
  EXPECT_EQ(FMClose(writeEnd), kErrNone);

  uInt8 b = 0;
  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 'a');
  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 'a');
  EXPECT_EQ(source.Position(), 0);  // a peek does not move
  EXPECT_EQ(source.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, 'a');
  EXPECT_EQ(source.Position(), 1);

  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 'b');
  char out[16] = {};
  int32 actual = -1;
  EXPECT_EQ(source.Read(3, &actual, out), kErrNone);
  EXPECT_EQ(std::string(out, size_t(actual)), "bcd");

  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 'e');
  EXPECT_EQ(source.Read(1, &actual, out), kErrNone);
  EXPECT_EQ(std::string(out, size_t(actual)), "e");

  // A move back after a peek gives back the byte read before it; the
  // peeked one stays behind it.
  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(source.Skip(-1), kErrNone);
  EXPECT_EQ(source.Position(), 4);
  EXPECT_EQ(source.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, 'e');
  EXPECT_EQ(source.Skip(1), kErrNone);  // passes the peeked 'f'
  EXPECT_EQ(source.Position(), 6);
  EXPECT_EQ(source.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, 'g');

  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  UPtr p = source.GetPtr(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p, "hi", 2), 0);

  // Past the held byte a pipe still cannot move: the failed seek is
  // reported.
  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 'j');
  EXPECT_NE(source.Skip(2), kErrNone);
  EXPECT_EQ(source.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, 'k');

  // At the end the peek gives 0 and end of file, and holds nothing.
  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 'l');
  EXPECT_EQ(source.Read(4, &actual, out), kErrEOF);
  EXPECT_EQ(std::string(out, size_t(actual)), "l");
  EXPECT_EQ(source.Position(), 12);
  b = 0x55;
  EXPECT_EQ(source.PeekByte(&b), kErrEOF);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(source.ReadByte(&b), kErrEOF);
  EXPECT_EQ(FMClose(readEnd), kErrNone);
}

// Numbers scanned from a pipe: each scanner peeks at the byte after the
// number, which the next scan must still see.
TEST_F(FileStreamTest, NumbersScanFromAPipe) {
  File readEnd = PipeHolding("pipe", "12 -34 5;");
  ASSERT_NE(readEnd, nullptr);
  FileByteStream source;
  ASSERT_EQ(source.Attach(readEnd), kErrNone);
  EXPECT_EQ(StreamScanDec(&source, 100, kNumInt32), 12);
  EXPECT_EQ(StreamScanDec(&source, 100, kNumInt32), -34);
  EXPECT_EQ(StreamScanDec(&source, 100, kNumInt32), 5);
  uInt8 b = 0;
  EXPECT_EQ(source.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, ';');
  EXPECT_EQ(FMClose(readEnd), kErrNone);
}

// A scan reads ahead and moves back over what it did not use; on a pipe
// such a move used to fail, so the bytes read ahead were lost. Moves back
// and forward over the kept bytes, mixed with peeks and reads.
TEST_F(FileStreamTest, AMoveBackOnAPipeGivesBackTheBytesRead) {
  File readEnd = PipeHolding("pipe", "abcdefghij");
  ASSERT_NE(readEnd, nullptr);
  FileByteStream source;
  ASSERT_EQ(source.Attach(readEnd), kErrNone);

  char out[16] = {};
  int32 actual = -1;
  uInt8 b = 0;
  EXPECT_EQ(source.Read(5, &actual, out), kErrNone);
  EXPECT_EQ(source.Skip(-3), kErrNone);
  EXPECT_EQ(source.Position(), 2);
  // Partly given back, partly from the pipe.
  EXPECT_EQ(source.Read(4, &actual, out), kErrNone);
  EXPECT_EQ(std::string(out, size_t(actual)), "cdef");
  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 'g');
  EXPECT_EQ(source.Skip(-6), kErrNone);
  EXPECT_EQ(source.Position(), 0);
  EXPECT_EQ(source.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, 'a');
  // Back past the first byte stops there, as at the start of a file.
  EXPECT_EQ(source.Skip(-2), kErrEOF);
  EXPECT_EQ(source.Position(), 0);
  EXPECT_EQ(source.Skip(3), kErrNone);
  EXPECT_EQ(source.Position(), 3);
  EXPECT_EQ(source.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, 'd');
  // Forward past the given-back bytes the pipe cannot move; the bytes the
  // skip passed stay passed.
  EXPECT_NE(source.Skip(6), kErrNone);
  EXPECT_EQ(source.Position(), 7);
  EXPECT_EQ(source.Read(8, &actual, out), kErrEOF);
  EXPECT_EQ(std::string(out, size_t(actual)), "hij");
  EXPECT_EQ(source.Position(), 10);
  EXPECT_EQ(source.Skip(-2), kErrNone);
  UPtr p = source.GetPtr(2);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p, "ij", 2), 0);
  EXPECT_EQ(FMClose(readEnd), kErrNone);
}

// Past the size of the kept block the oldest bytes go, but a move back of
// kKeptBytes always works, whether the bytes came one by one or in one
// read larger than the block; a longer move stops at the oldest kept byte
// with 4, and the byte there is the right one.
TEST_F(FileStreamTest, APipeKeepsTheLatestBytesRead) {
  const int32 kept = FileByteStream::kKeptBytes;
  const int32 length = 3 * kept + 5;  // fits in a pipe's buffer
  const std::string bytes = Counting(length);
  for (const bool oneByOne : {true, false}) {
    SCOPED_TRACE(oneByOne ? "one by one" : "in one read");
    File readEnd = PipeHolding(oneByOne ? "pipe1" : "pipe2", bytes);
    ASSERT_NE(readEnd, nullptr);
    FileByteStream source;
    ASSERT_EQ(source.Attach(readEnd), kErrNone);
    std::string in(size_t(length), '\0');
    int32 actual = 0;
    if (oneByOne) {
      for (int32 i = 0; i < length; ++i) {
        uInt8 b = 0;
        ASSERT_EQ(source.ReadByte(&b), kErrNone);
        in[size_t(i)] = char(b);
      }
    } else {
      ASSERT_EQ(source.Read(length, &actual, in.data()), kErrNone);
    }
    EXPECT_EQ(in, bytes);

    EXPECT_EQ(source.Skip(-kept), kErrNone);
    EXPECT_EQ(source.Position(), length - kept);
    std::string again(size_t(kept), '\0');
    ASSERT_EQ(source.Read(kept, &actual, again.data()), kErrNone);
    EXPECT_EQ(again, bytes.substr(size_t(length - kept)));

    EXPECT_EQ(source.Skip(-length), kErrEOF);
    const int32 at = source.Position();
    EXPECT_GE(at, length - 2 * kept);
    EXPECT_LE(at, length - kept);
    uInt8 b = 0;
    ASSERT_EQ(source.ReadByte(&b), kErrNone);
    EXPECT_EQ(char(b), bytes[size_t(at)]);
    EXPECT_EQ(FMClose(readEnd), kErrNone);
  }
}

// The number scanners read a number to its end and move back to measure
// it, then read it again: on a pipe the second read used to find nothing.
TEST_F(FileStreamTest, ANumberMeasuredOnAPipeIsReadAgain) {
  File readEnd = PipeHolding("pipe", "-3.25e2x");
  ASSERT_NE(readEnd, nullptr);
  FileByteStream source;
  ASSERT_EQ(source.Attach(readEnd), kErrNone);
  EXPECT_EQ(StreamNumberText(&source, 100, '.'), 7);
  EXPECT_EQ(source.Position(), 0);
  double value = 0;
  EXPECT_TRUE(StreamScanFloat(&source, 100, kNumDouble, &value, '.'));
  EXPECT_EQ(value, -325.0);
  uInt8 b = 0;
  EXPECT_EQ(source.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, 'x');
  EXPECT_EQ(FMClose(readEnd), kErrNone);
}

// Attaching again to a regular file after a pipe counts that file's bytes.
TEST_F(FileStreamTest, ReattachAfterAPipeIsBoundedAgain) {
  ASSERT_EQ(mkfifo(Native("pipe").c_str(), 0600), 0);
  Write("f", "0123456789");
  File pipe = Open("pipe");
  File f = Open("f", 7);
  FileByteStream s;
  ASSERT_EQ(s.Attach(pipe), kErrNone);
  ASSERT_EQ(s.Attach(f), kErrNone);
  EXPECT_EQ(s.Remaining(), 3);
  char out[4] = {};
  int32 actual = -1;
  EXPECT_EQ(s.Read(2, &actual, out), kErrNone);
  EXPECT_EQ(s.Remaining(), 1);
  EXPECT_EQ(FMClose(f), kErrNone);
  EXPECT_EQ(FMClose(pipe), kErrNone);
}

TEST_F(FileStreamTest, ReadsAndSkips) {
  Write("f", "0123456789");
  File f = Open("f", 2);
  FileByteStream s;
  ASSERT_EQ(s.Attach(f), kErrNone);
  uInt8 b = 0;
  EXPECT_EQ(s.PeekByte(&b), kErrNone);
  EXPECT_EQ(b, '2');
  EXPECT_EQ(s.Position(), 2);
  EXPECT_EQ(s.ReadByte(&b), kErrNone);
  EXPECT_EQ(b, '2');
  EXPECT_EQ(s.Remaining(), 7);
  char out[16] = {};
  int32 actual = -1;
  EXPECT_EQ(s.Read(4, &actual, out), kErrNone);
  EXPECT_EQ(std::string(out, 4), "3456");
  EXPECT_EQ(s.Skip(-10), kErrEOF);  // clamped at the start
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.Remaining(), 10);
  EXPECT_EQ(s.Skip(8), kErrNone);
  EXPECT_EQ(s.Read(5, &actual, out), kErrEOF);
  EXPECT_EQ(actual, 2);
  EXPECT_EQ(std::string(out, 2), "89");
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(s.Skip(0), kErrNone);
  EXPECT_EQ(s.Skip(-3), kErrNone);
  EXPECT_EQ(s.Skip(10), kErrEOF);  // clamped at the end
  EXPECT_EQ(s.Position(), 10);
  EXPECT_EQ(s.Read(-1, &actual, out), kErrArg);
  EXPECT_EQ(s.Read(0, &actual, out), kErrNone);
  EXPECT_EQ(FMClose(f), kErrNone);
}

// A peek at the end reads nothing, so it must not move the file back.
TEST_F(FileStreamTest, PeekAtTheEndKeepsThePosition) {
  Write("f", "ab");
  File f = Open("f", 2);
  FileByteStream s;
  ASSERT_EQ(s.Attach(f), kErrNone);
  uInt8 b = 0x55;
  EXPECT_EQ(s.PeekByte(&b), kErrEOF);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(Tell(f), 2);
  EXPECT_EQ(s.ReadByte(&b), kErrEOF);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(FMClose(f), kErrNone);
}

TEST_F(FileStreamTest, WritesAndFills) {
  Write("f", "abcdef");
  File f = Open("f", 1);
  FileByteStream s;
  ASSERT_EQ(s.Attach(f), kErrNone);
  EXPECT_EQ(s.Write("XY", 2), kErrNone);
  EXPECT_EQ(s.Remaining(), 3);
  EXPECT_EQ(s.WriteByte('Z'), kErrNone);
  EXPECT_EQ(s.Fill('-', -1), kErrNone);  // warns, writes nothing
  EXPECT_EQ(s.Remaining(), 2);
  EXPECT_EQ(s.Fill('.', 4), kErrNone);  // writing past the end grows the file
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(FMClose(f), kErrNone);
  EXPECT_EQ(Read("f"), "aXYZ....");
}

TEST_F(FileStreamTest, PrintfWritesTheWholeTextAtThePosition) {
  Write("f", "ab");
  File f = Open("f", 1);
  FileByteStream s;
  ASSERT_EQ(s.Attach(f), kErrNone);
  EXPECT_EQ(s.Printf("%d:%s", 42, "xyz"), 6);
  EXPECT_EQ(s.Printf(""), 0);
  EXPECT_EQ(FMClose(f), kErrNone);
  EXPECT_EQ(Read("f"), "a42:xyz");
}

TEST_F(FileStreamTest, GetPtrReadsIntoItsOwnBlock) {
  Write("f", "0123456789");
  File f = Open("f");
  FileByteStream s;
  ASSERT_EQ(s.Attach(f), kErrNone);
  UPtr p = s.GetPtr(4);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p, "0123", 4), 0);
  p = s.GetPtr(3);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(memcmp(p, "456", 3), 0);
  EXPECT_EQ(s.GetPtr(4), nullptr);
  EXPECT_EQ(s.Remaining(), 3);
  s.ReleasePtr();
  EXPECT_EQ(FMClose(f), kErrNone);
}

TEST_F(FileStreamTest, FileInputBufReadsAcrossItsBuffer) {
  const std::string content = Counting(20000);
  Write("f", content);
  FileInputBuf in(P("f"));
  EXPECT_EQ(in.Size(), 20000);
  std::string got;
  MgErr err = -1;
  // Small runs, one larger than the read-ahead block, and runs that straddle
  // the buffer's end.
  for (uInt32 n : {1u, 100u, 4000u, 9000u, 3u, 4095u, 1500u}) {
    const uInt8 *p = in.GetBytes(n, &err, nullptr);
    ASSERT_NE(p, nullptr) << n;
    ASSERT_EQ(err, kErrNone);
    got.append(reinterpret_cast<const char *>(p), n);
  }
  EXPECT_EQ(in.Position(), int32(got.size()));
  int32 actual = 0;
  const uInt8 *p = in.GetBytes(5000, &err, &actual);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(err, kErrNone);
  got.append(reinterpret_cast<const char *>(p), size_t(actual));
  EXPECT_EQ(got, content);
  EXPECT_EQ(in.GetBytes(1, &err, &actual), nullptr);
  EXPECT_EQ(actual, 0);
  EXPECT_EQ(err, kErrNone);
}

TEST_F(FileStreamTest, FileInputBufPastTheEnd) {
  Write("f", Counting(100));
  FileInputBuf in(P("f"));
  MgErr err = -1;
  ASSERT_NE(in.GetBytes(90, &err, nullptr), nullptr);
  EXPECT_EQ(in.GetBytes(20, &err, nullptr), nullptr);
  EXPECT_EQ(err, kErrEOF);
  int32 actual = -1;
  EXPECT_EQ(in.GetBytes(5, &err, &actual), nullptr);
  EXPECT_EQ(err, kErrEOF);
  EXPECT_EQ(in.Size(), -1);
}

// A count from a damaged file must not make the buffer as large as the
// count: the request fails with end of file, not with a failed allocation.
TEST_F(FileStreamTest, FileInputBufHugeRequest) {
  Write("f", Counting(64));
  for (bool partial : {false, true}) {
    FileInputBuf in(P("f"));
    MgErr err = -1;
    int32 actual = -1;
    const uInt8 *p = in.GetBytes(0x7FFFFFF0u, &err, partial ? &actual : nullptr);
    if (partial) {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(actual, 64);
      EXPECT_EQ(err, kErrNone);
    } else {
      EXPECT_EQ(p, nullptr);
      EXPECT_EQ(err, kErrEOF);
    }
  }
}

TEST_F(FileStreamTest, FileInputBufOpenFailure) {
  FileInputBuf in(P("missing"));
  MgErr err = 0;
  EXPECT_EQ(in.GetBytes(1, &err, nullptr), nullptr);
  EXPECT_EQ(err, kErrNotFound);
  EXPECT_EQ(in.Size(), -1);
  FileInputBuf none(File(nullptr));
  EXPECT_EQ(none.GetBytes(0, &err, nullptr), nullptr);
  EXPECT_EQ(err, kErrArg);
}

// A borrowed file is left just after the bytes handed out, although the
// buffer read further ahead.
TEST_F(FileStreamTest, FileInputBufGivesBackWhatItReadAhead) {
  Write("f", Counting(10000));
  File f = Open("f", 100, kAccessRead);
  {
    FileInputBuf in(f);
    MgErr err = -1;
    const uInt8 *p = in.GetBytes(10, &err, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(memcmp(p, Counting(110).data() + 100, 10), 0);
    EXPECT_GT(Tell(f), 110);
  }
  EXPECT_EQ(Tell(f), 110);
  EXPECT_EQ(FMClose(f), kErrNone);
}

// The buffer opens its file denying writers, and closes it at the end.
TEST_F(FileStreamTest, FileInputBufOwnsItsFile) {
  Write("f", "abc");
  {
    FileInputBuf in(P("f"));
    MgErr err = -1;
    ASSERT_NE(in.GetBytes(3, &err, nullptr), nullptr);
    File w = nullptr;
    EXPECT_EQ(FMOpen(&w, P("f"), kAccessWrite, kDenyNone), kErrDenied);
    if (w) {
      EXPECT_EQ(FMClose(w), kErrNone);
    }
  }
  File w = nullptr;
  EXPECT_EQ(FMOpen(&w, P("f"), kAccessWrite, kDenyNone), kErrNone);
  EXPECT_EQ(FMClose(w), kErrNone);
}
}  // namespace
