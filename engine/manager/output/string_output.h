// Text sinks: printf-style calls whose text goes to a file, a long-string
// handle or the debug log; names of the files they write; and the log of
// when each phase of loading a file happened.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "zr/strings.h"
#include "zr/types.h"

class StringOutput {
 public:
  virtual ~StringOutput();
  virtual void Open(int32 flag);
  virtual int32 Printf(const char *format, ...) __attribute__((format(printf, 2, 3)));
  virtual int32 Printfv(const char *format, va_list args) = 0;
  virtual void Flush();
};

// A sink that counts its lines and drops a call made while it is writing
// (a sink whose writing reports to itself).
class CountingOutput : public StringOutput {
 public:
  int32 Printf(const char *format, ...) override __attribute__((format(printf, 2, 3)));
  int32 Printfv(const char *format, va_list args) override;
  void Flush() override;
  virtual void Write(const char *format, va_list args) = 0;
  int32 LineCount() const { return lineCount_; }

 private:
  int32 lineCount_ = 0;
  bool busy_ = false;
};

// Where an output file lies.
enum : int32 {
  kOutFileTempFolder = 0,
  kOutFileAsGiven = 1,
  kOutFileProgramFolder = 2,
  kOutFileTempFolderToo = 3,
};

class OutputFileNameBase {
 public:
  virtual ~OutputFileNameBase();
  [[nodiscard]] virtual OutputFileNameBase *Clone() const = 0;
  virtual const char *Path() const = 0;
};

// The full name of an output file: in the temporary folder, in the
// program's folder or as given, with ".txt" added on request. Throws
// ZRExcept: 1 for a NULL name, 7 when the name would pass 288 bytes or
// the program's file name is unknown.
class OutFileName final : public OutputFileNameBase {
 public:
  static constexpr int32 kMaxPath = 288;
  OutFileName(int32 place, const char *name, bool addTxt);
  [[nodiscard]] OutputFileNameBase *Clone() const override;
  const char *Path() const override { return path_; }

 private:
  char path_[kMaxPath + 1] = {};
};

// A new name, or NULL when it cannot be made.
[[nodiscard]] OutputFileNameBase *NewOutFileName(int32 place, const char *name, bool addTxt);

// A text file. Lines longer than 2047 bytes are dropped. The file is never
// reached through a symbolic link and only opens in a folder no other user
// may write to.
class FileSink final : public CountingOutput {
 public:
  explicit FileSink(const OutputFileNameBase &name);
  ~FileSink() override;
  // Flag 0 starts the file empty; any other flag appends.
  void Open(int32 flag) override;
  void Flush() override;
  void Write(const char *format, va_list args) override;
  bool IsOpen() const { return open_; }

 private:
  FILE *stream_ = nullptr;
  OutputFileNameBase *name_;
  bool open_ = false;
  char line_[2048];
};

// A new sink holding a copy of the name, not yet open; NULL when memory is
// short.
[[nodiscard]] FileSink *NewFileSink(const OutputFileNameBase &name);

// Lines for the debug log: each call becomes one DPrintf of at most 512
// bytes, trailing line ends removed.
class DbgOutput final : public CountingOutput {
 public:
  void Write(const char *format, va_list args) override;

 private:
  char line_[513];
};

// Text appended to a DS long-string handle, only while enabled (a new sink
// is not). Throws ZRExcept 2 when the handle cannot be made.
class LStrOutput final : public StringOutput {
 public:
  LStrOutput();
  LStrOutput(const LStrOutput &other);
  LStrOutput &operator=(const LStrOutput &) = delete;
  ~LStrOutput() override;
  int32 Printf(const char *format, ...) override __attribute__((format(printf, 2, 3)));
  int32 Printfv(const char *format, va_list args) override;
  void Append(const char *format, va_list args);
  [[nodiscard]] LStrHandle TakeHandle();
  // Empties the text.
  void Reset();
  LStrHandle Handle() const { return handle_; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

 private:
  LStrHandle handle_;
  bool enabled_ = false;
};

// The file-load timing log: a line per load phase with the time it
// happened, in a file of the temporary folder while switched on.
class FileLoadTimingLog {
 public:
  void Start(const char *name);
  void Stop();
  void Log(const char *phase, const char *fileName);
  void LogPStr(const char *phase, ConstPStr fileName);
  bool Enabled() const { return enabled_ != 0; }

 private:
  int32 enabled_ = 0;
  FileSink *sink_ = nullptr;
};

FileLoadTimingLog &TheFileLoadTimingLog();
