// RFReadWrite: typed reading and writing of resources through one bound
// source, either the object of an open refnum (not owned) or a resource
// file it opened itself (owned, closed with it). Callers that need a
// refnum for the bound file get one registered on first request.
#pragma once

#include "files/resources/rsrc_file.h"
#include "zr/resources.h"

class RFReadWrite {
 public:
  RFReadWrite() = default;
  // Over the refnum's object; an unknown refnum gives a reader without a
  // source.
  explicit RFReadWrite(ResRefnum refnum);
  ~RFReadWrite();
  RFReadWrite(const RFReadWrite &) = delete;
  RFReadWrite &operator=(const RFReadWrite &) = delete;

  // Binds to the resource file at path, opened in mode (1 read-only, else
  // read-write) and owned from then on. A bound reader refuses with 1.
  [[nodiscard]] MgErr Open(Path path, int32 mode);
  // Creates a new, empty resource file at path.
  [[nodiscard]] static MgErr CreateFile(Path path, Bool32 replace, uInt32 creator, uInt32 type, int32 permissions);

  bool IsBound() const { return source_ != nullptr; }
  // The bound resource file. Asking an unbound reader, or one bound to a
  // chain, is a programming error that ends the process.
  ResFile *File();
  // A refnum naming the bound source, registered once; 0 when unbound or
  // when no refnum can be issued.
  ResRefnum Refnum();

  // The bytes of (type, id), valid while the resource stays loaded in its
  // file: 15 when unbound or missing.
  [[nodiscard]] MgErr Bytes(uInt32 type, int32 id, const uInt8 **bytes, int32 *size);
  // Path index (from 1) of the 'PTH#' resource id.
  [[nodiscard]] MgErr GetIndPath(Path *path, int32 id, int32 index);
  // Adds a resource holding a copy of length bytes through the bound file.
  [[nodiscard]] MgErr AddResource(const void *bytes, int32 length, uInt32 type, int32 id, ConstPStr name);

 private:
  ResLookup *source_ = nullptr;
  ResFile *file_ = nullptr;  // the source when it is a resource file
  bool owned_ = false;
  ResRefnum temporary_ = 0;
};
