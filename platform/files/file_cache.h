// Keeps what a reader made of one file for as long as the file stays as it
// was, so that reading it again costs one stat call instead of a read and
// a parse of the whole file.
//
// The file's stamp (see file_stamp.h) is taken before it is read, so what
// is kept is never older than its stamp: a change after the stamp gives
// the file another one, and the next Load reads it again. What was read
// under a stamp that is not settled yet is not kept: a file changed this
// moment is read afresh until its change lies a few seconds back, unless
// the reader wrote it itself (Keep). One file
// is kept at a time; a reader that moves between files reads each afresh.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/files/file_stamp.h"

namespace platform {

template <typename Content>
class FileCache {
 public:
  using Shared = std::shared_ptr<const Content>;

  // The named file's content: the one kept, when the file has not changed
  // since, or else what read(Shared *) makes of the file now, kept in turn.
  // read returns 0 once it set the content, or an error, which Load returns
  // as it is (nothing is kept then).
  template <typename Read>
  auto Load(const std::string &name, Read read, Shared *content) -> decltype(read(content)) {
    FileStamp stamp;
    const bool stamped = ReadFileStamp(name, &stamp);
    {
      std::lock_guard<std::mutex> hold(lock_);
      if (stamped && kept_ && name == name_ && stamp == stamp_) {
        *content = kept_;
        return 0;
      }
      kept_.reset();  // stale: let it go before the file is read again
    }
    const auto result = read(content);
    if (result == 0 && stamped && IsSettled(stamp)) {
      std::lock_guard<std::mutex> hold(lock_);
      name_ = name;
      stamp_ = stamp;
      kept_ = *content;
    }
    return result;
  }

  // Keeps content as what the named file holds under stamp, settled or
  // not: for a writer that has just put the content there itself, so that
  // its next reads need not read its own write back. A change by another
  // program in the same clock tick as that write goes unseen.
  void Keep(const std::string &name, const FileStamp &stamp, Shared content) {
    std::lock_guard<std::mutex> hold(lock_);
    name_ = name;
    stamp_ = stamp;
    kept_ = std::move(content);
  }

 private:
  std::mutex lock_;
  std::string name_;
  FileStamp stamp_;
  Shared kept_;
};

}  // namespace platform
